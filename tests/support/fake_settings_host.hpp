#pragma once
// The settings role's host for tests: records each step in order and answers
// from a script; threads run at once on the caller's thread unless told to fail.
#include <string>
#include <vector>

#include "settings/settings_window.hpp"
#include "support/fake_settings_window.hpp"
#include "support/fake_shell_opener.hpp"

namespace wendloft::test {

class FakeSettingsHost final : public settings::SettingsHost {
 public:
  FakeSettingsHost();

  void set_normal_priority() override { steps.push_back("normal-priority"); }
  settings::SettingsLock take_settings_lock() override;
  bool raise_running_window() override;
  bool agent_running() override;
  void start_agent() override { steps.push_back("start-agent"); }
  std::filesystem::path data_folder() override { return data; }
  platform::SettingsWindowSystem& window_system() override { return window; }
  platform::ShellOpener& opener() override { return shell; }
  const settings::WebHostServices& web_host() override { return services; }
  bool start_thread(std::move_only_function<void()> body) override;
  void end_process(int code) override;

  // Script.
  settings::SettingsLock lock = settings::SettingsLock::taken;
  bool window_found = true;
  bool agent_runs = true;
  bool threads_fail = false;
  std::filesystem::path data = "/data/Wendloft";

  // Record.
  std::vector<std::string> steps;
  std::vector<int> exit_codes;
  FakeSettingsWindow window;
  FakeShellOpener shell;
  settings::WebHostServices services;
  std::vector<Request> agent_requests;
};

}  // namespace wendloft::test
