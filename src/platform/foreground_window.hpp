#pragma once
// The window queries the scanner makes of the foreground window, in the shape of
// Win32 and DWM: GetForegroundWindow, IsIconic, GetWindowTextW,
// DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS), GetDesktopRect and
// GetWindowThreadProcessId.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_rect.hpp"

namespace wendloft::platform {

using WindowHandle = std::uint64_t;

struct WindowError {
  std::string message;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The window the user works in; none when there is none.
  virtual std::optional<WindowHandle> foreground_window() = 0;
  // Whether the window is minimised.
  virtual bool is_iconic(WindowHandle window) = 0;
  // The title as a buffer of `buffer_units` UTF-16 units holds it: at most
  // buffer_units − 1 units (a longer title is cut, possibly inside a pair).
  virtual std::expected<std::u16string, WindowError> window_text(WindowHandle window, std::size_t buffer_units) = 0;
  // The visible frame of the window.
  virtual std::expected<DesktopRect, WindowError> extended_frame_bounds(WindowHandle window) = 0;
  // The window's own rectangle.
  virtual std::expected<DesktopRect, WindowError> window_rect(WindowHandle window) = 0;
  // The id of the process that made the window; none when it cannot be told.
  virtual std::optional<std::uint32_t> window_process_id(WindowHandle window) = 0;
};

// The desktop's window system (on Linux: the X11 display named by $DISPLAY,
// read through EWMH properties).
std::unique_ptr<WindowSystem> create_window_system();

}  // namespace wendloft::platform
