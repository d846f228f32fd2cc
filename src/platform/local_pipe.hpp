#pragma once
// The agent's local pipe: a named endpoint of the user's session that carries
// one message each way per connection, each message ended by its sender.
// Message framing, size limits, retries and the peer checks' decisions stay in
// core (core/pipe); a backend only connects, moves bytes and tells who is at
// the other end.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wendloft::platform {

// One connected end. Reads and writes block; a server's connection gives up
// on a read or write that waits longer than its idle limit.
class PipeConnection {
 public:
  virtual ~PipeConnection() = default;
  // Up to `buffer.size()` bytes of the peer's message; 0 once the peer has
  // ended it; the system's error text when the connection broke or idled.
  virtual std::expected<std::size_t, std::string> read(std::span<char> buffer) = 0;
  // All of `bytes`. A peer that went away is an error, never a signal.
  virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
  // Ends this side's message; the peer's reads then see its end.
  virtual void end_message() = 0;
  // After end_message: waits until the peer has closed its end, so it has read
  // everything, for at most `limit`. False when the limit passed first.
  virtual bool wait_peer_closed(std::chrono::milliseconds limit) = 0;
  // The user SID text of the process at the other end; empty when unknown.
  virtual std::string peer_user_sid() const = 0;
};

enum class PipeOpenError {
  absent,  // nobody serves the name: no agent runs (or its endpoint is stale)
  busy,    // the server has no room for another client just now
  failed,  // anything else
};

enum class PipeCreateError {
  security,  // the endpoint cannot be made private to the user
  taken,     // a live server already holds the name
  failed,    // anything else
};

struct PipeCreateFailure {
  PipeCreateError kind = PipeCreateError::failed;
  std::string detail;  // the system's text
};

// The server's listening endpoint; the name is free again once it is gone.
class PipeListener {
 public:
  virtual ~PipeListener() = default;
  // The next client. Its reads and writes fail once one of them waits longer
  // than `idle_limit`. Fails for good once close() was called.
  virtual std::expected<std::unique_ptr<PipeConnection>, std::string> accept(std::chrono::milliseconds idle_limit) = 0;
  // Wakes a waiting accept and refuses new clients; safe from any thread.
  virtual void close() = 0;
};

class LocalPipes {
 public:
  virtual ~LocalPipes() = default;
  // Connects to the server of `name` in this session, once, without waiting.
  virtual std::expected<std::unique_ptr<PipeConnection>, PipeOpenError> open(std::string_view name) = 0;
  // Starts serving `name`; reachable only by this user and the system account.
  virtual std::expected<std::unique_ptr<PipeListener>, PipeCreateFailure> create(std::string_view name) = 0;
  // The id of the caller's session; 0 when it cannot be told.
  virtual std::uint32_t session_id() = 0;
  // The user SID text of this process; empty when it cannot be read.
  virtual std::string process_user_sid() = 0;
  // The SID text of the system account, which may also talk to the agent.
  virtual std::string system_user_sid() = 0;
};

// The system's pipes.
LocalPipes& system_local_pipes();

// The user SID text of this process; empty when it cannot be read. Also hashed
// into the install id.
std::string process_user_sid();

}  // namespace wendloft::platform
