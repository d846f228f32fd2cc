#include "support/x11_screen.hpp"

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

void X11Screen::put_image(const FakeImage& image, int x, int y) {
  const int screen = DefaultScreen(display_);
  std::vector<char> pixels(image.bgra.begin(), image.bgra.end());
  XImage* ximage = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0, pixels.data(),
                                image.width, image.height, 32, static_cast<int>(image.width * 4));
  if (ximage == nullptr) throw std::runtime_error("XCreateImage failed");
  GC gc = XCreateGC(display_, root_of(display_), 0, nullptr);
  XPutImage(display_, root_of(display_), gc, ximage, 0, 0, x, y, image.width, image.height);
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

void X11Screen::set_monitors(const std::vector<MonitorLayout>& monitors) {
  for (const MonitorLayout& layout : monitors) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, 0);
    monitor->name = XInternAtom(display_, layout.name, False);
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
