#pragma once
// A scripted random source: hands out the queued byte strings in order (then a
// running counter), can fail on demand and counts its calls.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/random.hpp"

namespace wendloft::test {

class FakeRandom final : public platform::RandomSource {
 public:
  std::expected<void, std::string> fill(std::span<std::uint8_t> out) override;

  // Bytes for the next calls, one string per call (shorter strings are padded with 0).
  void queue_bytes(std::vector<std::uint8_t> bytes) { scripted_.push_back(std::move(bytes)); }
  // Every call from now on fails with this text.
  void fail_with(std::string text) { failure_ = std::move(text); }

  int calls() const { return calls_; }

 private:
  std::deque<std::vector<std::uint8_t>> scripted_;
  std::optional<std::string> failure_;
  std::uint8_t counter_ = 0;
  int calls_ = 0;
};

}  // namespace wendloft::test
