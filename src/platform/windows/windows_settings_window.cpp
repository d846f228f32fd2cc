// The settings window on Windows: a Win32 top-level window in a
// single-threaded apartment, sized in logical pixels scaled by the screen's
// DPI, with the program's icon; its message loop; a WebView2 web view inside
// (windows_web_view.cpp); and MessageBoxW for the one message it shows.
#include <windows.h>
#include <objbase.h>

#include "platform/windows/windows_settings_window.hpp"

#include "platform/windows/windows_icon.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_web_view.hpp"

namespace wendloft::platform {

namespace {

constexpr wchar_t kWindowClass[] = L"WendloftSettingsWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

// The outer size of a window whose client area is `width` × `height` logical pixels.
SIZE outer_size(int width, int height, int dpi) {
  RECT area{0, 0, MulDiv(width, dpi, 96), MulDiv(height, dpi, 96)};
  AdjustWindowRectEx(&area, kStyle, FALSE, 0);
  return SIZE{area.right - area.left, area.bottom - area.top};
}

int screen_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

class Win32SettingsWindow final : public SettingsWindowSystem {
 public:
  explicit Win32SettingsWindow(win32::EnvironmentStarter start) : start_(std::move(start)) {}
  ~Win32SettingsWindow() override { release_window(); }

  bool create_window(const WindowSpec& wanted) override {
    // The web view lives in a single-threaded apartment; a thread already in one keeps it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (!register_class()) return false;
    const int dpi = screen_dpi();
    const SIZE size = outer_size(wanted.width, wanted.height, dpi);
    minimum_ = outer_size(wanted.min_width, wanted.min_height, dpi);
    const std::wstring title = win32::to_wide(wanted.title);
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    icon_ = win32::icon_from_rgba(wanted.icon_rgba, wanted.icon_size);
    if (icon_ != nullptr) {
      SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
      SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
  }

  std::expected<void, std::string> create_web_view(WebViewSpec wanted) override {
    if (window_ == nullptr) return std::unexpected(std::string("no window"));
    if (!start_) {
      auto loader = win32::loader_environment_starter();
      if (!loader) return std::unexpected(loader.error());
      start_ = std::move(*loader);
    }
    auto host = win32::WebView2Host::create(window_, std::move(wanted), start_);
    if (!host) return std::unexpected(host.error());
    web_view_ = std::move(*host);
    return {};
  }

  int run_loop(std::function<LoopStep(WindowEvent)> handler) override {
    handler_ = std::move(handler);
    if (close_pending_) {
      close_pending_ = false;
      on_close();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  }

  void release_window() override {
    web_view_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
  }

  void show_message(std::string_view text, std::string_view caption) override {
    MessageBoxW(nullptr, win32::to_wide(text).c_str(), win32::to_wide(caption).c_str(), MB_OK | MB_ICONINFORMATION);
  }

 private:
  static bool register_class() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    description.lpszClassName = kWindowClass;
    return RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32SettingsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_CLOSE:
        self->on_close();
        return 0;  // the window stays until the process ends
      case WM_SIZE:
        if (self->web_view_) self->web_view_->fit();
        return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{self->minimum_.cx, self->minimum_.cy};
        return 0;
      }
      case win32::kSchemeAnswerMessage:
        if (self->web_view_) {
          self->web_view_->finish(lparam);
        } else {
          win32::WebView2Host::discard(lparam);
        }
        return 0;
      default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
  }

  void on_close() {
    if (!handler_) {  // the loop is not running yet: it takes the close when it starts
      close_pending_ = true;
      return;
    }
    const LoopStep step = handler_(WindowEvent::close_requested);
    if (step.exit) PostQuitMessage(step.exit_code);
  }

  win32::EnvironmentStarter start_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  SIZE minimum_{0, 0};
  std::unique_ptr<win32::WebView2Host> web_view_;
  std::function<LoopStep(WindowEvent)> handler_;
  bool close_pending_ = false;
};

}  // namespace

namespace win32 {
std::unique_ptr<SettingsWindowSystem> open_win32_settings_window(EnvironmentStarter start) {
  return std::make_unique<Win32SettingsWindow>(std::move(start));
}
}  // namespace win32

std::unique_ptr<SettingsWindowSystem> open_settings_window_system() { return win32::open_win32_settings_window({}); }

}  // namespace wendloft::platform
