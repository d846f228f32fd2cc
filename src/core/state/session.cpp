#include "core/state/session.hpp"

#include <filesystem>
#include <system_error>

#include "core/files/data_folder.hpp"
#include "core/log/log.hpp"
#include "core/state/test_mode.hpp"
#include "core/time/unix_time.hpp"
#include "core/token/device_token.hpp"

namespace wendloft {

namespace {

// Deletes "token.bin"; false only when a token file is left behind.
bool remove_token_file(SessionHost& host) {
  if (store_device_token(host.data_protection(), std::nullopt)) return true;
  std::error_code error;
  const auto status = std::filesystem::symlink_status(data_folder() / TOKEN_FILE, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  log_line("token-delete-failed");
  return false;
}

}  // namespace

bool is_signed_in(SessionHost& host) {
  if (!host.session_token()) return false;
  std::lock_guard lock(host.state_lock());
  return host.state().server.has_value();
}

std::optional<SessionSnapshot> session_snapshot(SessionHost& host) {
  auto token = host.session_token();
  if (!token) return std::nullopt;
  std::lock_guard lock(host.state_lock());
  const auto& server = host.state().server;
  if (!server) return std::nullopt;
  return SessionSnapshot{server->base_url, std::move(*token)};
}

void apply_server_settings(SessionHost& host, const ServerSettings& settings) {
  std::lock_guard lock(host.state_lock());
  State& state = host.state();
  if (state.thresholds == settings.thresholds && state.test_until == settings.test_until) return;
  state.thresholds = settings.thresholds;
  state.test_until = settings.test_until;
  save_state(state);
}

void sign_out(SessionHost& host, std::string_view reason) {
  const bool token_file_gone = remove_token_file(host);
  host.set_session_token(std::nullopt);
  std::size_t dropped = 0;
  {
    std::lock_guard lock(host.queue_lock());
    EventQueue& queue = host.queue();
    dropped = queue.events.size();
    queue.events.clear();
    save_queue(queue);
  }
  if (dropped > 0) {
    log_line_owned("queue-dropped count=" + std::to_string(dropped) + " reason=" + log_text(reason));
  }
  {
    std::lock_guard lock(host.state_lock());
    State& state = host.state();
    state.onboarding_complete = false;
    state.reported_off = false;
    if (!token_file_gone) state.server.reset();
    save_state(state);
  }
  log_line_owned("auth-signed-out reason=" + log_text(reason));
  host.set_wake_event();
  host.post_status_changed();
}

bool test_mode_active(SessionHost& host) {
  std::optional<std::string> test_until;
  {
    std::lock_guard lock(host.state_lock());
    test_until = host.state().test_until;
  }
  return test_mode_active_at(test_until, now_unix_ms());
}

}  // namespace wendloft
