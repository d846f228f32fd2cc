#include "support/fake_settings_host.hpp"

namespace wendloft::test {

FakeSettingsHost::FakeSettingsHost() {
  services.agent = [this](const Request& request) -> std::optional<Response> {
    agent_requests.push_back(request);
    return Response{200, json::Value::object()};
  };
  services.opener = &shell;
  services.data_folder = [this] { return data; };
}

settings::SettingsLock FakeSettingsHost::take_settings_lock() {
  steps.push_back("settings-lock");
  return lock;
}

bool FakeSettingsHost::raise_running_window() {
  steps.push_back(window_found ? "raise-window" : "no-window-found");
  return window_found;
}

bool FakeSettingsHost::agent_running() {
  steps.push_back("probe-agent");
  return agent_runs;
}

bool FakeSettingsHost::start_thread(std::move_only_function<void()> body) {
  steps.push_back("thread");
  if (threads_fail) return false;
  body();
  return true;
}

void FakeSettingsHost::end_process(int code) {
  steps.push_back("end-process");
  exit_codes.push_back(code);
}

}  // namespace wendloft::test
