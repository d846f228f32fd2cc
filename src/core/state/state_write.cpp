#include "core/files/data_folder.hpp"
#include "core/json/writer.hpp"
#include "core/log/log.hpp"
#include "core/state/state.hpp"
#include "platform/files.hpp"

namespace wendloft {

std::string state_json_text(const State& state) {
  json::Writer w(json::Style::pretty);
  w.begin_object();
  w.key("server");
  if (state.server) {
    w.begin_object();
    w.key("mode");
    w.string(state.server->mode == ServerMode::managed ? "managed" : "selfHosted");
    w.key("baseUrl");
    w.string(state.server->base_url);
    w.end_object();
  } else {
    w.null();
  }
  w.key("thresholds");
  write_thresholds(state.thresholds, w);
  w.key("testUntil");
  if (state.test_until) w.string(*state.test_until);
  else w.null();
  w.key("onboardingComplete");
  w.boolean(state.onboarding_complete);
  w.key("reportedOff");
  w.boolean(state.reported_off);
  w.key("tuning");
  if (state.tuning) write_tuning_pretty(*state.tuning, w);
  else w.null();
  w.key("tuningCheckedAt");
  if (state.tuning_checked_at) w.integer(*state.tuning_checked_at);
  else w.null();
  w.key("models");
  w.begin_object();
  for (const auto& [slot, installed] : state.models) {
    w.key(slot);
    w.begin_object();
    w.key("version");
    w.string(installed.version);
    w.key("sha256");
    w.string(installed.sha256);
    w.key("file");
    w.string(installed.file);
    w.end_object();
  }
  w.end_object();
  w.key("developer");
  write_developer(state.developer, w);
  w.end_object();
  return w.take();
}

namespace {
// Written and read under the state lock, like the file itself.
bool state_save_failed = false;
}  // namespace

void save_state(const State& state) {
  const auto folder = data_folder();
  state_save_failed =
      !platform::write_file_atomically(folder / STATE_FILE, folder / STATE_TEMPORARY_FILE, state_json_text(state));
  if (state_save_failed) log_line("state-write-failed");
}

bool last_state_save_failed() { return state_save_failed; }

}  // namespace wendloft
