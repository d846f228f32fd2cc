#include "support/x11_screen.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <stdexcept>

namespace wendloft::test {

X11Screen::X11Screen(std::string screen, std::vector<std::string> extra)
    : server_(std::move(screen), std::move(extra)), display_env_("DISPLAY", server_.display_name()) {
  display_ = XOpenDisplay(server_.display_name().c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to " + server_.display_name());
}

X11Screen::~X11Screen() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

namespace {
Window root_of(Display* display) { return DefaultRootWindow(display); }
}  // namespace

void X11Screen::put_image(const FakeImage& image, int x, int y, unsigned long window) {
  const Drawable target = window != 0 ? static_cast<Window>(window) : root_of(display_);
  const int screen = DefaultScreen(display_);
  std::vector<char> pixels(image.bgra.begin(), image.bgra.end());
  XImage* ximage = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0, pixels.data(),
                                image.width, image.height, 32, static_cast<int>(image.width * 4));
  if (ximage == nullptr) throw std::runtime_error("XCreateImage failed");
  GC gc = XCreateGC(display_, target, 0, nullptr);
  XPutImage(display_, target, gc, ximage, 0, 0, x, y, image.width, image.height);
  XFreeGC(display_, gc);
  ximage->data = nullptr;  // owned by `pixels`
  XDestroyImage(ximage);
  XSync(display_, False);
}

void X11Screen::fill(int x, int y, int width, int height, std::uint32_t rgb) {
  GC gc = XCreateGC(display_, root_of(display_), 0, nullptr);
  XSetForeground(display_, gc, rgb);
  XFillRectangle(display_, root_of(display_), gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFreeGC(display_, gc);
  XSync(display_, False);
}

}  // namespace wendloft::test

namespace wendloft::test {

std::vector<std::uint32_t> X11Screen::read_pixels(int x, int y, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

void X11Screen::set_monitors(const std::vector<MonitorLayout>& monitors) {
  for (const MonitorLayout& layout : monitors) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, 0);
    monitor->name = XInternAtom(display_, layout.name, False);
    int count = 0;  // a monitor of that name is replaced
    XRRMonitorInfo* existing = XRRGetMonitors(display_, root_of(display_), False, &count);
    for (int i = 0; i < count; ++i) {
      if (existing[i].name == monitor->name) XRRDeleteMonitor(display_, root_of(display_), monitor->name);
    }
    if (existing != nullptr) XRRFreeMonitors(existing);
    monitor->x = layout.x;
    monitor->y = layout.y;
    monitor->width = layout.width;
    monitor->height = layout.height;
    monitor->mwidth = layout.width / 4;
    monitor->mheight = layout.height / 4;
    XRRSetMonitor(display_, root_of(display_), monitor);
    XRRFreeMonitors(monitor);
  }
  XSync(display_, False);
}

}  // namespace wendloft::test

namespace wendloft::test {

namespace {
Window or_root(Display* display, unsigned long window) {
  return window == 0 ? DefaultRootWindow(display) : static_cast<Window>(window);
}
}  // namespace

unsigned long X11Screen::create_window(int x, int y, int width, int height) {
  const Window window = XCreateSimpleWindow(display_, root_of(display_), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0xffffff);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

void X11Screen::destroy_window(unsigned long window) {
  XDestroyWindow(display_, static_cast<Window>(window));
  XSync(display_, False);
}

void X11Screen::unmap_window(unsigned long window) {
  XUnmapWindow(display_, window);
  XSync(display_, False);
}

bool X11Screen::is_viewable(unsigned long window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void X11Screen::set_utf8_property(unsigned long window, const char* name, const std::string& utf8) {
  XChangeProperty(display_, or_root(display_, window), XInternAtom(display_, name, False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XSync(display_, False);
}

void X11Screen::set_latin1_property(unsigned long window, const char* name, const std::string& latin1) {
  XChangeProperty(display_, or_root(display_, window), XInternAtom(display_, name, False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  XSync(display_, False);
}

void X11Screen::set_cardinals(unsigned long window, const char* name, const std::vector<long>& values) {
  XChangeProperty(display_, or_root(display_, window), XInternAtom(display_, name, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  XSync(display_, False);
}

void X11Screen::set_atoms(unsigned long window, const char* name, const std::vector<const char*>& atoms) {
  std::vector<long> values;
  for (const char* atom : atoms) values.push_back(static_cast<long>(XInternAtom(display_, atom, False)));
  XChangeProperty(display_, or_root(display_, window), XInternAtom(display_, name, False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  XSync(display_, False);
}

void X11Screen::set_window_property(unsigned long window, const char* name, unsigned long value) {
  const long values[] = {static_cast<long>(value)};
  XChangeProperty(display_, or_root(display_, window), XInternAtom(display_, name, False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values), 1);
  XSync(display_, False);
}

}  // namespace wendloft::test
