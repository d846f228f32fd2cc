#pragma once
// A scripted pipe connection: hands out the peer's message piece by piece,
// records what was written and how the connection was finished.
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/local_pipe.hpp"

namespace wendloft::test {

class FakePipeConnection final : public platform::PipeConnection {
 public:
  // The peer's message whole (read in pieces of at most the reader's buffer), then its end.
  explicit FakePipeConnection(std::string message = {}, std::string peer = "S-1-22-1-1000");

  std::expected<std::size_t, std::string> read(std::span<char> buffer) override;
  std::expected<void, std::string> write(std::string_view bytes) override;
  void end_message() override { ++ends; }
  bool wait_peer_closed(std::chrono::milliseconds limit) override;
  std::string peer_user_sid() const override { return peer_sid; }

  std::string input;
  std::size_t offset = 0;
  // The read that fails instead of reaching the end of the message.
  bool break_at_end = false;
  std::string peer_sid;
  std::string written;
  int reads = 0;
  int ends = 0;
  bool peer_closes = true;
  std::optional<std::chrono::milliseconds> waited_with;
};

}  // namespace wendloft::test
