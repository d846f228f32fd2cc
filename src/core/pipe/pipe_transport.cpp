#include "core/pipe/pipe_transport.hpp"

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/log/log.hpp"
#include "core/panic.hpp"

namespace wendloft {
namespace {

using Clock = std::chrono::steady_clock;

// Sleeps for `delay` unless `stop` is requested first; true when it was.
bool stopped_during(std::stop_token stop, std::chrono::milliseconds delay) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, delay, [] { return false; });
  return stop.stop_requested();
}

std::optional<std::unique_ptr<platform::PipeConnection>> open_when_free(platform::LocalPipes& pipes,
                                                                        const std::string& name,
                                                                        const PipeClientTimes& times) {
  const auto deadline = Clock::now() + times.busy_deadline;
  for (;;) {
    auto connection = pipes.open(name);
    if (connection) return std::move(*connection);
    if (connection.error() != platform::PipeOpenError::busy) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::this_thread::sleep_for(std::min(left, times.busy_retry));
  }
}

bool admitted(const std::string& peer, const std::string& own, const std::string& system) {
  return !peer.empty() && (peer == own || peer == system);
}

// Every client is served on a thread of its own, at once. Threads that have
// served a client wait a while for the next one, since starting a thread can
// cost more than a whole exchange.
class ConnectionThreads {
 public:
  explicit ConnectionThreads(PipeService service) : shared_(std::make_shared<Shared>(std::move(service))) {}

  void serve(std::unique_ptr<platform::PipeConnection> connection) {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting.push_back(std::move(connection));
    if (shared_->idle >= shared_->waiting.size()) {
      shared_->ready.notify_one();
      return;
    }
    try {
      std::thread([shared = shared_] { work(*shared); }).detach();
    } catch (const std::system_error&) {
      panic("failed to spawn thread");
    }
  }

 private:
  static constexpr std::chrono::seconds kIdleLife{30};

  struct Shared {
    explicit Shared(PipeService s) : service(std::move(s)) {}
    const PipeService service;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::unique_ptr<platform::PipeConnection>> waiting;
    std::size_t idle = 0;
  };

  static void work(Shared& shared) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      ++shared.idle;
      const bool got = shared.ready.wait_for(lock, kIdleLife, [&] { return !shared.waiting.empty(); });
      --shared.idle;
      if (!got) return;
      auto connection = std::move(shared.waiting.front());
      shared.waiting.pop_front();
      lock.unlock();
      serve_pipe_connection(*connection, shared.service);
      connection.reset();
      lock.lock();
    }
  }

  std::shared_ptr<Shared> shared_;
};

}  // namespace

std::string pipe_name(std::uint32_t session_id) { return "tessarn-agent-" + std::to_string(session_id); }

std::optional<std::string> read_pipe_message(platform::PipeConnection& connection) {
  std::string message;
  std::array<char, PIPE_READ_BYTES> piece;
  for (;;) {
    auto count = connection.read(piece);
    if (!count) return std::nullopt;
    if (*count == 0) return message;
    message.append(piece.data(), *count);
    if (message.size() > PIPE_MESSAGE_LIMIT) return std::nullopt;
  }
}

std::optional<std::string> pipe_exchange(platform::LocalPipes& pipes, std::string_view message,
                                        const PipeClientTimes& times) {
  auto connection = open_when_free(pipes, pipe_name(pipes.session_id()), times);
  if (!connection) return std::nullopt;
  const std::string own = pipes.process_user_sid();
  if (own.empty() || (*connection)->peer_user_sid() != own) {
    log_line("pipe-server-not-ours");
    return std::nullopt;
  }
  if (!(*connection)->write(message)) return std::nullopt;
  (*connection)->end_message();
  return read_pipe_message(**connection);
}

std::optional<Response> pipe_request(platform::LocalPipes& pipes, const Request& request,
                                     const PipeClientTimes& times) {
  const auto reply = pipe_exchange(pipes, write_request(request), times);
  if (!reply) return std::nullopt;
  auto response = read_response(*reply);
  if (!response) return std::nullopt;
  return std::move(*response);
}

void pipe_server(platform::LocalPipes& pipes, const PipeService& service, std::stop_token stop) {
  const std::string own = pipes.process_user_sid();
  if (own.empty()) {
    log_line("pipe-security-failed");
    return;
  }
  const std::string system = pipes.system_user_sid();
  ConnectionThreads threads(service);
  while (!stop.stop_requested()) {
    auto listener = pipes.create(pipe_name(pipes.session_id()));
    if (!listener) {
      if (listener.error().kind == platform::PipeCreateError::security) {
        log_line_owned("pipe-security-failed reason=" + log_text(listener.error().detail));
        return;
      }
      log_line("pipe-create-failed");
      if (stopped_during(stop, service.times.create_retry)) return;
      continue;
    }
    std::stop_callback close_on_stop(stop, [&] { (*listener)->close(); });
    while (!stop.stop_requested()) {
      auto connection = (*listener)->accept(service.times.idle_limit);
      if (!connection) {
        // Out of descriptors and the like: give the system a moment.
        if (stopped_during(stop, std::chrono::milliseconds(100))) return;
        continue;
      }
      // Anyone else is closed at once, unread.
      if (!admitted((*connection)->peer_user_sid(), own, system)) continue;
      threads.serve(std::move(*connection));
    }
  }
}

void serve_pipe_connection(platform::PipeConnection& connection, const PipeService& service) {
  const auto message = read_pipe_message(connection);
  if (!message) return;
  const auto request = read_request(*message);
  if (!request) return;
  const Response response = service.route(*request);
  (void)connection.write(write_response(response));
  connection.end_message();
  if (!response.quit_after_reply) {
    connection.wait_peer_closed(service.times.idle_limit);
    return;
  }
  // The client has read the reply (or given up on it) before the agent ends.
  connection.wait_peer_closed(service.times.quit_wait);
  if (service.request_quit) service.request_quit();
}

}  // namespace wendloft
