#pragma once
// SipHash (Aumasson and Bernstein) with a chosen number of compression and
// finalisation rounds: a fast keyed 64-bit hash, stable across runs for a fixed key.
#include <array>
#include <cstdint>
#include <string_view>

namespace wendloft {

using SipKey = std::array<std::uint64_t, 2>;

std::uint64_t siphash(int compression_rounds, int finalization_rounds, const SipKey& key, std::string_view bytes);

// SipHash-1-3.
inline std::uint64_t siphash13(const SipKey& key, std::string_view bytes) { return siphash(1, 3, key, bytes); }

}  // namespace wendloft
