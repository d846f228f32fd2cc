// The agent window: the hidden top-level tool window "TessarnAgent" (WS_POPUP,
// 0×0, never shown), so that broadcasts such as "TaskbarCreated" and
// WM_DISPLAYCHANGE reach it, which a message-only window would miss. Messages
// the agent answers go to its procedure, everything else to DefWindowProcW.
// Console control events arrive as a private message on the window thread.
#include "platform/windows/windows_message_window.hpp"  // first: see there

#include <algorithm>
#include <atomic>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"TessarnAgent";

// The messages the agent's procedure answers; the rest keep Windows' defaults.
bool is_agent_message(UINT message) {
  switch (message) {
    case WM_DESTROY:
    case WM_QUERYENDSESSION:
    case WM_DISPLAYCHANGE:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_POWERBROADCAST:
    case WM_WTSSESSION_CHANGE:
      return true;
    default:
      return message >= WM_APP;  // private and registered messages
  }
}

const char* stop_signal_name(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return "INT";
    case CTRL_CLOSE_EVENT: return "HUP";
    default: return "TERM";  // log-off and shut-down
  }
}

class Win32MessageWindow;

// The window that takes console control events; one per process.
std::atomic<Win32MessageWindow*> stop_watcher{nullptr};

class Win32MessageWindow final : public MessageWindow {
 public:
  explicit Win32MessageWindow(WindowProcedure procedure)
      : procedure_(std::move(procedure)), stop_message_(register_window_message("WendloftStopSignal")) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
      WNDCLASSEXW type{};
      type.cbSize = sizeof type;
      type.lpfnWndProc = &Win32MessageWindow::window_proc;
      type.hInstance = instance;
      type.lpszClassName = WINDOW_CLASS;
      return ::RegisterClassExW(&type) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) return;
    // The procedure learns the handle at WM_NCCREATE; a creation that fails after it leaves none.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, WINDOW_CLASS, WINDOW_CLASS, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, this);
  }

  ~Win32MessageWindow() override {
    Win32MessageWindow* self = this;
    if (stop_watcher.compare_exchange_strong(self, nullptr)) ::SetConsoleCtrlHandler(&on_console_event, FALSE);
    destroy();
  }
  Win32MessageWindow(const Win32MessageWindow&) = delete;
  Win32MessageWindow& operator=(const Win32MessageWindow&) = delete;

  HWND handle() const { return window_.load(); }

  bool post(const WindowMessage& message) override {
    const HWND window = window_.load();
    return window != nullptr &&
           ::PostMessageW(window, message.message, message.wparam, static_cast<LPARAM>(message.lparam)) != FALSE;
  }

  void set_timer(std::uint32_t id, std::chrono::milliseconds period) override {
    if (const HWND window = window_.load())
      ::SetTimer(window, id, static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(period.count(), 1)), nullptr);
  }

  void kill_timer(std::uint32_t id) override {
    if (const HWND window = window_.load()) ::KillTimer(window, id);
  }

  // WM_DESTROY reaches the procedure during DestroyWindow; posts fail from then on.
  void destroy() override {
    if (const HWND window = window_.exchange(nullptr)) ::DestroyWindow(window);
  }

  void post_quit() override { ::PostQuitMessage(0); }

  void run() override {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }

  bool watch_stop_signals(std::function<void(std::string_view)> handler) override {
    stop_handler_ = std::move(handler);
    Win32MessageWindow* none = nullptr;
    if (!stop_watcher.compare_exchange_strong(none, this) && none != this) return false;
    return ::SetConsoleCtrlHandler(&on_console_event, TRUE) != FALSE;
  }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32MessageWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32MessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == self->stop_message_) {
      if (self->stop_handler_) self->stop_handler_(stop_signal_name(static_cast<DWORD>(wparam)));
      return 0;
    }
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!is_agent_message(message)) return ::DefWindowProcW(window, message, wparam, lparam);
    return static_cast<LRESULT>(self->procedure_({message, wparam, static_cast<std::intptr_t>(lparam)}));
  }

  // Runs on a thread of the system's: hands the event to the window thread.
  // For a closing console, a log-off or a shut-down the process ends when
  // this returns, so it waits a while for the window thread to act.
  static BOOL WINAPI on_console_event(DWORD event) {
    Win32MessageWindow* self = stop_watcher.load();
    if (self == nullptr) return FALSE;
    const HWND window = self->window_.load();
    if (window == nullptr) return FALSE;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return ::PostMessageW(window, self->stop_message_, event, 0);
    ::SendMessageTimeoutW(window, self->stop_message_, event, 0, SMTO_BLOCK, 5'000, nullptr);
    return TRUE;
  }

  WindowProcedure procedure_;
  const UINT stop_message_;
  std::atomic<HWND> window_{nullptr};
  std::function<void(std::string_view)> stop_handler_;
};

}  // namespace

std::unique_ptr<MessageWindow> create_message_window(WindowProcedure procedure) {
  return std::make_unique<Win32MessageWindow>(std::move(procedure));
}

std::uint32_t register_window_message(std::string_view name) {
  return ::RegisterWindowMessageW(win32::to_wide(name).c_str());
}

namespace win32 {

HWND native_window(MessageWindow& window) {
  auto* win32_window = dynamic_cast<Win32MessageWindow*>(&window);
  return win32_window != nullptr ? win32_window->handle() : nullptr;
}

}  // namespace win32

}  // namespace wendloft::platform
