#pragma once
// Operations on the state together with the session token, the event queue
// and the agent's wake-up and status signals.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "core/thresholds/thresholds.hpp"
#include "platform/data_protection.hpp"

namespace wendloft {

// What these operations need from the agent context. The state and the queue
// are reached only under their own locks; the token slot takes its lock inside.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual std::mutex& state_lock() = 0;
  virtual State& state() = 0;
  virtual std::mutex& queue_lock() = 0;
  virtual EventQueue& queue() = 0;
  virtual std::optional<std::string> session_token() = 0;
  virtual void set_session_token(std::optional<std::string> token) = 0;
  virtual platform::DataProtection& data_protection() = 0;
  // Wakes the scanner thread.
  virtual void set_wake_event() = 0;
  // Tells the agent window that the status changed; nothing when there is no window.
  virtual void post_status_changed() = 0;
};

// A session token is held and the state names a server.
bool is_signed_in(SessionHost& host);

// The server's base URL and the token, for server work done without a lock.
std::optional<SessionSnapshot> session_snapshot(SessionHost& host);

// Keeps the settings' cut-offs and test-mode end; saves only when either changed.
void apply_server_settings(SessionHost& host, const ServerSettings& settings);

// Signs this device out locally: deletes "token.bin", drops the token and every
// queued event, clears the onboarding and reported-off flags, logs, wakes the
// scanner and tells the window. The server choice stays, unless "token.bin"
// could not be deleted: then the server is cleared too, so that the next start
// does not read the left-over token and sign the user back in.
void sign_out(SessionHost& host, std::string_view reason);

// The state's test-mode end lies in the future.
bool test_mode_active(SessionHost& host);

}  // namespace wendloft
