#include "core/scan/closer_look_input.hpp"

#include <algorithm>
#include <cmath>

#include "core/capture/frame_reads.hpp"
#include "core/scoring/closer_look.hpp"

namespace wendloft {

namespace {

bool is_skin(const std::uint8_t* pixel) {
  const float b = pixel[0];
  const float g = pixel[1];
  const float r = pixel[2];
  const float cr = 128.0f + 0.5f * r - 0.418688f * g - 0.081312f * b;
  const float cb = 128.0f - 0.168736f * r - 0.331264f * g + 0.5f * b;
  return cr >= 133.0f && cr <= 173.0f && cb >= 77.0f && cb <= 127.0f;
}

}  // namespace

float skin_share(const ImageView& image, const RegionRect& region) {
  if (!image.fits() || region.x >= image.width || region.y >= image.height) return 0;
  const std::uint32_t right = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{region.x} + region.width, image.width));
  const std::uint32_t bottom =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{region.y} + region.height, image.height));
  std::uint64_t sampled = 0;
  std::uint64_t skin = 0;
  for (std::uint32_t y = region.y; y < bottom; y += 2) {
    for (std::uint32_t x = region.x; x < right; x += 2) {
      ++sampled;
      skin += is_skin(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return sampled == 0 ? 0.0f : static_cast<float>(skin) / static_cast<float>(sampled);
}

std::vector<std::uint8_t> resize_square(const CapturedFrame& source, std::uint32_t side) {
  std::vector<std::uint8_t> out(std::size_t{side} * side * 4, 255);
  if (source.width == 0 || source.height == 0 || source.bytes.size() < std::size_t{source.width} * source.height * 4)
    return out;
  const auto axis = [side](std::uint32_t i, std::uint32_t size) {
    const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(side) - 0.5f;
    return std::clamp(at, 0.0f, static_cast<float>(size - 1));
  };
  const std::size_t stride = std::size_t{source.width} * 4;
  for (std::uint32_t i = 0; i < side; ++i) {
    const float y = axis(i, source.height);
    const auto y0 = static_cast<std::uint32_t>(y);
    const std::uint32_t y1 = std::min(y0 + 1, source.height - 1);
    const float ty = y - static_cast<float>(y0);
    for (std::uint32_t j = 0; j < side; ++j) {
      const float x = axis(j, source.width);
      const auto x0 = static_cast<std::uint32_t>(x);
      const std::uint32_t x1 = std::min(x0 + 1, source.width - 1);
      const float tx = x - static_cast<float>(x0);
      const std::uint8_t* p00 = source.bytes.data() + y0 * stride + std::size_t{x0} * 4;
      const std::uint8_t* p01 = source.bytes.data() + y0 * stride + std::size_t{x1} * 4;
      const std::uint8_t* p10 = source.bytes.data() + y1 * stride + std::size_t{x0} * 4;
      const std::uint8_t* p11 = source.bytes.data() + y1 * stride + std::size_t{x1} * 4;
      std::uint8_t* target = out.data() + (std::size_t{i} * side + j) * 4;
      for (int c = 0; c < 3; ++c) {
        const float top = p00[c] * (1 - tx) + p01[c] * tx;
        const float bottom = p10[c] * (1 - tx) + p11[c] * tx;
        target[c] = static_cast<std::uint8_t>(std::clamp(std::round(top * (1 - ty) + bottom * ty), 0.0f, 255.0f));
      }
    }
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, CaptureError> closer_look_input(std::vector<CaptureOutput>& outputs,
                                                                         std::size_t display, const RegionRect& region,
                                                                         std::uint32_t analysis_level,
                                                                         std::uint32_t side) {
  if (display >= outputs.size()) return std::unexpected(CaptureError{"no such display"});
  const CropAtLevel crop = crop_for_side(region, analysis_level, outputs[display].mip_levels, side);
  auto copy = copy_region_rotated(
      outputs, display, crop.level,
      CaptureRegion{crop.rectangle.x, crop.rectangle.y, crop.rectangle.width, crop.rectangle.height});
  if (!copy) return std::unexpected(copy.error());
  return resize_square(*copy, side);
}

}  // namespace wendloft
