#pragma once
// A 64-bit difference hash of an image: 8 rows of 9 cells, one bit per neighbouring pair.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/vision/image_view.hpp"

namespace wendloft {

// Pixels are B, G, R, A; rows `stride` bytes apart. An empty image, or one whose
// rows do not fit in `length` bytes, hashes to 0.
std::uint64_t dhash64(const std::uint8_t* bytes, std::size_t length, std::uint32_t width, std::uint32_t height,
                      std::size_t stride);
std::uint64_t dhash64(const ImageView& image);

// Number of differing bits.
inline int hash_distance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

// A display's picture has changed when it had no hash yet or the new one differs in 5 or more bits.
inline bool frame_changed(bool had_hash, std::uint64_t previous, std::uint64_t current) {
  return !had_hash || hash_distance(previous, current) >= 5;
}

}  // namespace wendloft
