#include "core/capture/mip_levels.hpp"

#include <algorithm>

namespace wendloft {

namespace {
std::uint32_t shift_to_at_most(std::uint32_t size, std::uint32_t limit) {
  std::uint32_t shift = 0;
  while ((size >> shift) > limit) ++shift;
  return shift;
}
}  // namespace

std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height) {
  return 1 + shift_to_at_most(std::max(width, height), 512);
}

std::uint32_t mip_size(std::uint32_t size, std::uint32_t level) {
  return level >= 32 ? 1 : std::max(1u, size >> level);
}

std::uint32_t analysis_level(std::uint32_t width, std::uint32_t height, std::uint32_t mip_levels) {
  const std::uint32_t last = mip_levels == 0 ? 0 : mip_levels - 1;
  return std::min(shift_to_at_most(std::max(width, height), 1024), last);
}

}  // namespace wendloft
