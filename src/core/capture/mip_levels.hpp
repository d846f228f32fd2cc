#pragma once
// Mip chain sizes of the desktop image and the levels the scanner reads.
#include <cstdint>

namespace wendloft {

// 1 + the smallest shift that brings the longer side to 512 or less
// (1920 × 1080 has 3 levels: 1920, 960, 480).
std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height);

// max(1, size >> level).
std::uint32_t mip_size(std::uint32_t size, std::uint32_t level);

// The analysis image: the smallest level whose longer side is at most 1,024
// pixels, capped at the last level.
std::uint32_t analysis_level(std::uint32_t width, std::uint32_t height, std::uint32_t mip_levels);

}  // namespace wendloft
