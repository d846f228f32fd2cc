#pragma once
// The system's cryptographic random source.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace wendloft::platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills every byte of `out`, or returns the system's error text.
  virtual std::expected<void, std::string> fill(std::span<std::uint8_t> out) = 0;
};

// The process's one system random source.
RandomSource& system_random();

}  // namespace wendloft::platform
