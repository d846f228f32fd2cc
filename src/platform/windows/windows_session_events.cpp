// Session and display notifications for the agent window: session changes of
// this session (WTSRegisterSessionNotification) and the console display's
// power state (RegisterPowerSettingNotification); suspend and resume and
// WM_DISPLAYCHANGE come to every top-level window unasked.
#include "platform/session_events.hpp"
#include "platform/windows/windows_message_window.hpp"  // <windows.h> after the platform's names

#include <wtsapi32.h>

#include <cstddef>
#include <cstring>

namespace wendloft::platform {

// The shell's record is read through the platform's view of it.
static_assert(sizeof(SettingGuid) == sizeof(GUID));
static_assert(offsetof(PowerBroadcastSetting, data_length) == offsetof(POWERBROADCAST_SETTING, DataLength));
static_assert(offsetof(PowerBroadcastSetting, data) == offsetof(POWERBROADCAST_SETTING, Data));

namespace {

class WindowsSessionEvents final : public SessionEvents {
 public:
  explicit WindowsSessionEvents(HWND window) : window_(window) {
    if (window_ == nullptr) return;
    sessions_ = ::WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION) != FALSE;
    GUID display_state;
    std::memcpy(&display_state, GUID_CONSOLE_DISPLAY_STATE.data(), sizeof display_state);
    display_ = ::RegisterPowerSettingNotification(window_, &display_state, DEVICE_NOTIFY_WINDOW_HANDLE);
  }

  ~WindowsSessionEvents() override {
    if (display_ != nullptr) ::UnregisterPowerSettingNotification(display_);
    if (sessions_) ::WTSUnRegisterSessionNotification(window_);
  }
  WindowsSessionEvents(const WindowsSessionEvents&) = delete;
  WindowsSessionEvents& operator=(const WindowsSessionEvents&) = delete;

 private:
  HWND window_;
  bool sessions_ = false;
  HPOWERNOTIFY display_ = nullptr;
};

}  // namespace

std::unique_ptr<SessionEvents> register_session_events(MessageWindow& window) {
  return std::make_unique<WindowsSessionEvents>(win32::native_window(window));
}

}  // namespace wendloft::platform
