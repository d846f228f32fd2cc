// wendloft-e2e-window: the foreground window of a system scenario's X screen,
// changed by commands on standard input, one a line:
//   show<TAB>TITLE[<TAB>LINE...]  a window titled TITLE showing the lines as text
//   clear                         no window: an empty desktop
// Each command is answered "ok" once the server has it. There is no window
// manager on the screen, so the program sets the active-window property itself.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_image.hpp"

namespace {

constexpr int kLeft = 260, kTop = 140, kWidth = 1400, kHeight = 800;
constexpr int kPointSize = 44, kLineHeight = 84;

class Desktop {
 public:
  explicit Desktop(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XSetWindowBackground(display_, root_, 0x336699);
    XClearWindow(display_, root_);
    set_active(None);
  }

  void show(const std::string& title, const std::vector<std::string>& lines) {
    clear();
    std::vector<wendloft::test::TextPlacement> placed;
    for (std::size_t i = 0; i < lines.size(); ++i)
      placed.push_back({lines[i], 60, 120 + static_cast<int>(i) * kLineHeight});
    const auto image = wendloft::test::render_text_image(kWidth, kHeight, placed, kPointSize);
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, root_, kLeft, kTop, kWidth, kHeight, 0, 0, 0xffffff);
    // The text lives in the window's background, so the server repaints it by itself.
    Pixmap pixmap = XCreatePixmap(display_, window_, kWidth, kHeight, DefaultDepth(display_, screen));
    std::vector<char> pixels(image.bgra.begin(), image.bgra.end());
    XImage* ximage = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0, pixels.data(), kWidth,
                                  kHeight, 32, kWidth * 4);
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, ximage, 0, 0, 0, 0, kWidth, kHeight);
    XFreeGC(display_, gc);
    ximage->data = nullptr;  // owned by `pixels`
    XDestroyImage(ximage);
    XSetWindowBackgroundPixmap(display_, window_, pixmap);
    XFreePixmap(display_, pixmap);

    XStoreName(display_, window_, title.c_str());
    XChangeProperty(display_, window_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    const long pid = ::getpid();
    XChangeProperty(display_, window_, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display_, window_);
    set_active(window_);
  }

  void clear() {
    if (window_ != None) XDestroyWindow(display_, window_);
    window_ = None;
    set_active(None);
  }

 private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }
  void set_active(Window window) {
    const long value = static_cast<long>(window);
    XChangeProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display_, False);
  }

  Display* display_;
  Window root_;
  Window window_ = None;
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream stream(line);
  for (std::string part; std::getline(stream, part, '\t');) parts.push_back(part);
  return parts;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("wendloft-e2e-window: no X display\n", stderr);
    return 1;
  }
  Desktop desktop(display);
  std::cout << "ok" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    const std::vector<std::string> parts = split_tabs(line);
    if (!parts.empty() && parts[0] == "show" && parts.size() >= 2) {
      desktop.show(parts[1], {parts.begin() + 2, parts.end()});
    } else if (line == "clear") {
      desktop.clear();
    } else {
      std::cout << "unknown" << std::endl;
      continue;
    }
    std::cout << "ok" << std::endl;
  }
  XCloseDisplay(display);
  return 0;
}
