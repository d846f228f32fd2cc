// The hand-off runs on the real system: the agent's socket and lock file, the
// X display's windows, the user's registry entries and the saved files.
#include <memory>
#include <thread>

#include "agent/handoff_runs.hpp"
#include "agent/process_roles.hpp"
#include "core/files/data_folder.hpp"
#include "core/http/request.hpp"
#include "core/registry/machine_registry.hpp"
#include "core/roles/instance_locks.hpp"
#include "core/window/running_window.hpp"
#include "platform/clock.hpp"
#include "platform/instance_lock.hpp"
#include "platform/process_image.hpp"
#include "platform/registry.hpp"
#include "platform/top_level_windows.hpp"

namespace wendloft {

namespace {

platform::TopLevelWindows& desktop_windows() {
  static const std::unique_ptr<platform::TopLevelWindows> windows = platform::open_top_level_windows();
  return *windows;
}

// Taken only to look: a lock that could be had is let go at once, so an agent
// starting meanwhile never finds it taken.
bool agent_lock_held() {
  auto result = platform::take_instance_lock(AGENT_LOCK);
  return result && result->outcome == platform::InstanceLockOutcome::held_elsewhere;
}

}  // namespace

void wait_agent_exit() {
  wait_agent_exit(AgentExitWait{
      .agent_lock_held = agent_lock_held,
      .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
      .monotonic_ms = platform::monotonic_ms,
  });
}

HandoffServices system_handoff_services() {
  return HandoffServices{
      .pipes = platform::system_local_pipes(),
      .registry = platform::user_registry(),
      .protection = platform::system_data_protection(),
      .clock = system_clock(),
      .data_folder = data_folder(),
      .os_label = windows_version_label(platform::system_registry()),
      .find_settings_window =
          [] {
            return find_running_window(desktop_windows(), platform::system_process_images(), exe_path_text());
          },
      .raise_window = [](platform::WindowHandle window) { desktop_windows().restore_and_raise(window); },
      .close_window = [](platform::WindowHandle window) { desktop_windows().post_close(window); },
      .wait_agent_exit = [] { wait_agent_exit(); },
      .open_http = [] { return open_http_session(); },
  };
}

}  // namespace wendloft
