#pragma once
// The settings role: one window per session whose web view shows the embedded
// page and answers every request of it through the web host. It holds no state
// of its own and writes no log lines.
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/settings_window.hpp"
#include "platform/shell.hpp"
#include "settings/web_host.hpp"

namespace wendloft::settings {

inline constexpr std::string_view WEBVIEW2_DOWNLOAD_URL = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";
inline constexpr std::string_view WEB_VIEW_MISSING_TEXT =
    "Wendloft's settings need the Microsoft Edge WebView2 Runtime. Select OK to download it, then open Wendloft "
    "again.";

inline constexpr platform::RgbaColour PAGE_BACKGROUND{251, 247, 240, 255};  // #FBF7F0

enum class SettingsLock { taken, held_elsewhere, failed };

// What the settings role reaches outside itself; tests fake every part.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  virtual void set_normal_priority() = 0;
  // Takes "TessarnSettings.lock" for the life of the process.
  virtual SettingsLock take_settings_lock() = 0;
  // find_running_window, then restore and raise it; false when none was found.
  virtual bool raise_running_window() = 0;
  // Whether an agent holds its lock; the probe never keeps it.
  virtual bool agent_running() = 0;
  // Starts this program with no arguments, not waiting; failures are ignored.
  virtual void start_agent() = 0;
  virtual std::filesystem::path data_folder() = 0;
  virtual platform::SettingsWindowSystem& window_system() = 0;
  virtual platform::ShellOpener& opener() = 0;
  virtual const WebHostServices& web_host() = 0;
  // Runs `body` on a new thread of default stack size; false when none can be started.
  virtual bool start_thread(std::move_only_function<void()> body) = 0;
  // Ends the process with `code` at once (no static destructors under live threads).
  virtual void end_process(int code) = 0;
};

// The role's steps, in order. Returns only when the window could not get its
// web view; otherwise the process ends when the window is closed, with code 0.
void run_settings_window(bool reports, SettingsHost& host);
// The same on the real system.
void run_settings_window(bool reports);

// The loop's answer to each event: wait, or exit with 0 on a close request.
platform::LoopStep settings_event_handler(platform::WindowEvent event);

// Hands a request of the page to a thread of its own and returns at once;
// panics "failed to spawn thread" when no thread can be started.
void custom_protocol_handler(WebRequest request, WebResponder responder, SettingsHost& host);

// The body of a request's thread.
void web_request_thread(WebRequest request, WebResponder responder, const WebHostServices& services);

}  // namespace wendloft::settings
