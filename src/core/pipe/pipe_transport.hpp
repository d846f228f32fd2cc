#pragma once
// The agent's pipe, both ends: one Request and one Response per connection,
// each at most PIPE_MESSAGE_LIMIT bytes. The client (`pipe_request`) refuses a
// server of another user; the server (`pipe_server`) admits only its own user
// and the system account and serves each client on a thread of its own.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/pipe/pipe_messages.hpp"
#include "platform/local_pipe.hpp"

namespace wendloft {

inline constexpr std::size_t PIPE_MESSAGE_LIMIT = 1'048'576;
inline constexpr std::size_t PIPE_READ_BYTES = 16'384;

// "tessarn-agent-{session id}".
std::string pipe_name(std::uint32_t session_id);

// One whole message: reads until the peer ends it; fails on a broken
// connection and once more than PIPE_MESSAGE_LIMIT bytes have come.
std::optional<std::string> read_pipe_message(platform::PipeConnection& connection);

struct PipeClientTimes {
  std::chrono::milliseconds busy_deadline{5'000};  // a busy server is retried until then
  std::chrono::milliseconds busy_retry{500};       // at most this long between tries
};

// One message to the agent of this session and its whole reply; nothing when
// the exchange fails (the same cases as pipe_request but the reply's form).
std::optional<std::string> pipe_exchange(platform::LocalPipes& pipes, std::string_view message,
                                        const PipeClientTimes& times = {});

// One exchange with the agent of this session; nothing on any failure (no
// agent at once, a server that stays busy after the deadline, a server of
// another user, a reply that is too long or not a Response).
std::optional<Response> pipe_request(platform::LocalPipes& pipes, const Request& request,
                                     const PipeClientTimes& times = {});

struct PipeServerTimes {
  std::chrono::milliseconds create_retry{5'000};  // after "pipe-create-failed"
  std::chrono::milliseconds idle_limit{10'000};   // a client that sends or reads nothing this long is dropped
  std::chrono::milliseconds quit_wait{5'000};     // a quitting reply waits this long for the client
};

struct PipeService {
  // Answers one request; may take as long as it needs.
  std::function<Response(const Request&)> route;
  // Called after a reply marked quit_after_reply has reached its client.
  std::function<void()> request_quit;
  PipeServerTimes times;
};

// The agent's "pipe" thread: listens for the life of the process, or until
// `stop`. Returns at once after "pipe-security-failed".
void pipe_server(platform::LocalPipes& pipes, const PipeService& service, std::stop_token stop = {});

// One client: read, route, reply, wait for the client to finish. A message that
// is no Request gets no reply.
void serve_pipe_connection(platform::PipeConnection& connection, const PipeService& service);

}  // namespace wendloft
