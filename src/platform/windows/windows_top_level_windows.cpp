// Top-level windows by title: FindWindowExW over the desktop's children,
// ShowWindow(SW_RESTORE) with SetForegroundWindow, and a posted WM_CLOSE.
#include <windows.h>

#include "platform/top_level_windows.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_window_handle.hpp"

namespace wendloft::platform {

namespace {

class Win32TopLevelWindows final : public TopLevelWindows {
 public:
  std::vector<TitledWindow> find_titled(std::string_view title) override {
    const std::wstring wanted = win32::to_wide(title);
    std::vector<TitledWindow> found;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, wanted.c_str())) != nullptr) {
      found.push_back({win32::to_handle(window), win32::window_process(window)});
    }
    return found;
  }

  void restore_and_raise(WindowHandle window) override {
    ShowWindow(win32::to_hwnd(window), SW_RESTORE);
    SetForegroundWindow(win32::to_hwnd(window));
  }

  void post_close(WindowHandle window) override { PostMessageW(win32::to_hwnd(window), WM_CLOSE, 0, 0); }
};

}  // namespace

std::unique_ptr<TopLevelWindows> open_top_level_windows() { return std::make_unique<Win32TopLevelWindows>(); }

}  // namespace wendloft::platform
