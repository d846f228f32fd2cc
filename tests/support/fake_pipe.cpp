#include "support/fake_pipe.hpp"

#include <algorithm>
#include <cstring>

namespace wendloft::test {

FakePipeConnection::FakePipeConnection(std::string message, std::string peer)
    : input(std::move(message)), peer_sid(std::move(peer)) {}

std::expected<std::size_t, std::string> FakePipeConnection::read(std::span<char> buffer) {
  ++reads;
  const std::size_t count = std::min(buffer.size(), input.size() - offset);
  if (count == 0 && break_at_end) return std::unexpected("recv: connection reset");
  std::memcpy(buffer.data(), input.data() + offset, count);
  offset += count;
  return count;
}

std::expected<void, std::string> FakePipeConnection::write(std::string_view bytes) {
  written.append(bytes);
  return {};
}

bool FakePipeConnection::wait_peer_closed(std::chrono::milliseconds limit) {
  waited_with = limit;
  return peer_closes;
}

}  // namespace wendloft::test
