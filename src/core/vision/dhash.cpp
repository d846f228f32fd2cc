#include "core/vision/dhash.hpp"

#include <array>
#include <vector>

namespace wendloft {

std::uint64_t dhash64(const std::uint8_t* bytes, std::size_t length, std::uint32_t width, std::uint32_t height,
                      std::size_t stride) {
  if (bytes == nullptr) return 0;
  return dhash64(ImageView{{bytes, length}, width, height, stride});
}

std::uint64_t dhash64(const ImageView& image) {
  if (image.width == 0 || image.height == 0 || !image.fits()) return 0;
  std::vector<std::uint8_t> column_of(image.width);
  for (std::uint32_t x = 0; x < image.width; ++x)
    column_of[x] = static_cast<std::uint8_t>(std::uint64_t{9} * x / image.width);
  std::array<std::uint64_t, 72> sums{};
  std::array<std::uint64_t, 72> counts{};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::size_t row = std::uint64_t{8} * y / image.height * 9;
    const std::uint8_t* p = image.pixel(0, y);
    for (std::uint32_t x = 0; x < image.width; ++x, p += 4) {
      const std::uint32_t luminance = (77u * p[2] + 150u * p[1] + 29u * p[0]) >> 8;
      sums[row + column_of[x]] += luminance;
      counts[row + column_of[x]] += 1;
    }
  }
  std::uint64_t hash = 0;
  for (std::size_t r = 0; r < 8; ++r) {
    for (std::size_t c = 0; c < 8; ++c) {
      const std::size_t left = r * 9 + c;
      const std::uint64_t mean_left = sums[left] / (counts[left] == 0 ? 1 : counts[left]);
      const std::uint64_t mean_right = sums[left + 1] / (counts[left + 1] == 0 ? 1 : counts[left + 1]);
      hash = (hash << 1) | (mean_right < mean_left ? 1u : 0u);
    }
  }
  return hash;
}

}  // namespace wendloft
