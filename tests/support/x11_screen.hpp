#pragma once
// A test's own X11 screen: a private Xvfb, DISPLAY pointed at it, and a client
// connection to draw with. Xlib stays out of this header (its macros clash with
// GoogleTest).
#include <cstdint>
#include <string>
#include <vector>

#include "support/fake_display_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/xvfb_server.hpp"

struct _XDisplay;

namespace wendloft::test {

struct MonitorLayout {
  const char* name;
  int x, y, width, height;
};

class X11Screen {
 public:
  explicit X11Screen(std::string screen = "1920x1080x24", std::vector<std::string> extra = {});
  ~X11Screen();
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  _XDisplay* display() const { return display_; }
  const std::string& name() const { return server_.display_name(); }

  // Draws a B, G, R, A image onto the root window (or `window`) at (x, y) and
  // waits until the server has done it.
  void put_image(const FakeImage& image, int x, int y, unsigned long window = 0);
  // Fills a rectangle of the root window with 0xRRGGBB.
  void fill(int x, int y, int width, int height, std::uint32_t rgb);
  // The root window's pixels of a rectangle as 0xRRGGBB, row by row.
  std::vector<std::uint32_t> read_pixels(int x, int y, int width, int height);
  // Declares XRandR monitors (as a desktop of several displays has).
  void set_monitors(const std::vector<MonitorLayout>& monitors);

  // Windows and their properties, set as a window manager and a client would
  // (there is no window manager on the test's screen). 0 names the root window.
  unsigned long create_window(int x, int y, int width, int height);
  void destroy_window(unsigned long window);
  // Hides a window as a window manager minimising it would, and tells whether it shows.
  void unmap_window(unsigned long window);
  bool is_viewable(unsigned long window);
  void set_utf8_property(unsigned long window, const char* name, const std::string& utf8);
  void set_latin1_property(unsigned long window, const char* name, const std::string& latin1);
  void set_cardinals(unsigned long window, const char* name, const std::vector<long>& values);
  void set_atoms(unsigned long window, const char* name, const std::vector<const char*>& atoms);
  void set_window_property(unsigned long window, const char* name, unsigned long value);

 private:
  XvfbServer server_;
  ScopedEnv display_env_;
  _XDisplay* display_ = nullptr;
};

}  // namespace wendloft::test
