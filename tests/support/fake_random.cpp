#include "support/fake_random.hpp"

namespace wendloft::test {

std::expected<void, std::string> FakeRandom::fill(std::span<std::uint8_t> out) {
  ++calls_;
  if (failure_) return std::unexpected(*failure_);
  if (!scripted_.empty()) {
    const std::vector<std::uint8_t> bytes = std::move(scripted_.front());
    scripted_.pop_front();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i < bytes.size() ? bytes[i] : 0;
    return {};
  }
  for (std::uint8_t& byte : out) byte = counter_++;
  return {};
}

}  // namespace wendloft::test
