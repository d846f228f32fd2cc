// The settings role on the real system: instance locks in the runtime folder,
// the desktop's windows, the agent's socket, a thread per page request.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/files/data_folder.hpp"
#include "core/roles/instance_locks.hpp"
#include "core/window/running_window.hpp"
#include "platform/environment.hpp"
#include "platform/instance_lock.hpp"
#include "platform/process_image.hpp"
#include "platform/process_priority.hpp"
#include "platform/process_spawn.hpp"
#include "platform/top_level_windows.hpp"
#include "settings/settings_window.hpp"

namespace wendloft::settings {

namespace {

std::string own_executable_path() {
  return platform::system_process_images().image_path(platform::process_id()).value_or("");
}

class SystemSettingsHost final : public SettingsHost {
 public:
  SystemSettingsHost()
      : opener_(platform::open_shell_opener()),
        window_(platform::open_settings_window_system()),
        services_(system_web_host_services(*opener_)) {}

  void set_normal_priority() override { platform::set_normal_priority(); }

  SettingsLock take_settings_lock() override {
    auto result = platform::take_instance_lock(SETTINGS_LOCK);
    if (!result) return SettingsLock::failed;
    if (result->outcome == platform::InstanceLockOutcome::held_elsewhere) return SettingsLock::held_elsewhere;
    settings_lock_ = std::move(result->lock);  // held for the life of the process
    return SettingsLock::taken;
  }

  bool raise_running_window() override {
    auto windows = platform::open_top_level_windows();
    const auto found = find_running_window(*windows, platform::system_process_images(), own_executable_path());
    if (found) windows->restore_and_raise(*found);
    return found.has_value();
  }

  bool agent_running() override {
    // A probe that kept the agent's lock would make every agent started
    // meanwhile believe one runs: it is let go at once.
    auto result = platform::take_instance_lock(AGENT_LOCK);
    return result && result->outcome == platform::InstanceLockOutcome::held_elsewhere;
  }

  void start_agent() override {
    const std::string program = own_executable_path();
    if (!program.empty()) (void)platform::spawn_detached({program});
  }

  std::filesystem::path data_folder() override { return wendloft::data_folder(); }
  platform::SettingsWindowSystem& window_system() override { return *window_; }
  platform::ShellOpener& opener() override { return *opener_; }
  const WebHostServices& web_host() override { return services_; }

  bool start_thread(std::move_only_function<void()> body) override {
    try {
      std::thread(std::move(body)).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void end_process(int code) override {
    std::fflush(nullptr);
    std::_Exit(code);
  }

 private:
  std::unique_ptr<platform::ShellOpener> opener_;
  std::unique_ptr<platform::SettingsWindowSystem> window_;
  WebHostServices services_;
  std::unique_ptr<platform::InstanceLock> settings_lock_;
};

}  // namespace

void run_settings_window(bool reports) {
  // Request threads may outlive a return from here: the host stays for the process's life.
  static SystemSettingsHost* host = new SystemSettingsHost();
  run_settings_window(reports, *host);
}

}  // namespace wendloft::settings
