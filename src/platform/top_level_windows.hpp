#pragma once
// The desktop's top-level windows as other processes of the program meet the
// settings window: found by title (FindWindowExW), brought forward
// (ShowWindow SW_RESTORE, SetForegroundWindow) and asked to close (WM_CLOSE).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foreground_window.hpp"

namespace wendloft::platform {

struct TitledWindow {
  WindowHandle handle = 0;
  std::optional<std::uint32_t> process_id;  // none when the window does not tell
};

class TopLevelWindows {
 public:
  virtual ~TopLevelWindows() = default;
  // Every top-level window whose title is exactly `title`; none without a desktop.
  virtual std::vector<TitledWindow> find_titled(std::string_view title) = 0;
  // Restores a minimised window and brings it to the front.
  virtual void restore_and_raise(WindowHandle window) = 0;
  // Asks the window to close, as its close button does; returns at once.
  virtual void post_close(WindowHandle window) = 0;
};

// Linux: the X display named by $DISPLAY, with or without a window manager.
std::unique_ptr<TopLevelWindows> open_top_level_windows();

}  // namespace wendloft::platform
