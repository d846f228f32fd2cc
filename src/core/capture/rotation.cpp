#include "core/capture/rotation.hpp"

#include <algorithm>
#include <cstring>

namespace wendloft {

CaptureRegion clamp_region(const CaptureRegion& region, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t x = std::min(region.x, width - 1);
  const std::uint32_t y = std::min(region.y, height - 1);
  return CaptureRegion{x, y, std::max(1u, std::min(region.width, width - x)),
                       std::max(1u, std::min(region.height, height - y))};
}

platform::TextureBox region_to_texture_box(const CaptureRegion& r, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t rotation) {
  std::uint32_t left = r.x, top = r.y, box_width = r.width, box_height = r.height;
  switch (rotation) {
    case 2:  // 90°
      left = r.y;
      top = width - r.x - r.width;
      box_width = r.height;
      box_height = r.width;
      break;
    case 3:  // 180°
      left = width - r.x - r.width;
      top = height - r.y - r.height;
      break;
    case 4:  // 270°
      left = height - r.y - r.height;
      top = r.x;
      box_width = r.height;
      box_height = r.width;
      break;
    default:
      break;
  }
  return platform::TextureBox{left, top, left + box_width, top + box_height};
}

CapturedFrame rotate_to_user(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                             std::uint32_t rotation) {
  if (rotation < 2 || rotation > 4) return CapturedFrame{std::move(pixels), width, height};
  const bool swaps = rotation != 3;
  CapturedFrame turned;
  turned.width = swaps ? height : width;
  turned.height = swaps ? width : height;
  turned.bytes.resize(pixels.size());
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t c = 0; c < width; ++c) {
      std::uint32_t row = 0, column = 0;
      if (rotation == 2) {
        row = c;
        column = height - 1 - r;
      } else if (rotation == 3) {
        row = height - 1 - r;
        column = width - 1 - c;
      } else {
        row = width - 1 - c;
        column = r;
      }
      std::memcpy(&turned.bytes[(std::size_t{row} * turned.width + column) * 4],
                  &pixels[(std::size_t{r} * width + c) * 4], 4);
    }
  }
  return turned;
}

}  // namespace wendloft
