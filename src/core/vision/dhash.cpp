#include "core/vision/dhash.hpp"

#include <array>

namespace wendloft {

namespace {

// The cells' bounds along one side of `length` pixels cut into `cells`: pixel i
// lies in cell floor(cells * i / length), so cell c runs from starts[c] to starts[c + 1].
template <std::size_t cells>
std::array<std::uint32_t, cells + 1> cell_starts(std::uint32_t length) {
  std::array<std::uint32_t, cells + 1> starts{};
  std::uint32_t i = 0;
  for (std::size_t c = 0; c <= cells; ++c) {
    while (i < length && std::uint64_t{cells} * i / length < c) ++i;
    starts[c] = i;
  }
  starts[cells] = length;
  return starts;
}

std::uint32_t luminance(const std::uint8_t* p) { return (77u * p[2] + 150u * p[1] + 29u * p[0]) >> 8; }

}  // namespace

std::uint64_t dhash64(const std::uint8_t* bytes, std::size_t length, std::uint32_t width, std::uint32_t height,
                      std::size_t stride) {
  if (bytes == nullptr) return 0;
  return dhash64(ImageView{{bytes, length}, width, height, stride});
}

// Each cell's mean luminance, the sums taken run by run along each row's cells.
std::uint64_t dhash64(const ImageView& image) {
  if (image.width == 0 || image.height == 0 || !image.fits()) return 0;
  const auto columns = cell_starts<9>(image.width);
  const auto rows = cell_starts<8>(image.height);
  std::array<std::uint64_t, 72> sums{};
  for (std::size_t r = 0; r < 8; ++r) {
    for (std::uint32_t y = rows[r]; y < rows[r + 1]; ++y) {
      const std::uint8_t* row = image.pixel(0, y);
      for (std::size_t c = 0; c < 9; ++c) {
        std::uint32_t run = 0;  // 255 at most per pixel: fits for cells under 16 million pixels wide
        for (std::uint32_t x = columns[c]; x < columns[c + 1]; ++x) run += luminance(row + std::size_t{x} * 4);
        sums[r * 9 + c] += run;
      }
    }
  }
  std::uint64_t hash = 0;
  for (std::size_t r = 0; r < 8; ++r) {
    const std::uint64_t cell_rows = rows[r + 1] - rows[r];
    for (std::size_t c = 0; c < 8; ++c) {
      const std::uint64_t left_count = cell_rows * (columns[c + 1] - columns[c]);
      const std::uint64_t right_count = cell_rows * (columns[c + 2] - columns[c + 1]);
      const std::uint64_t mean_left = sums[r * 9 + c] / (left_count == 0 ? 1 : left_count);
      const std::uint64_t mean_right = sums[r * 9 + c + 1] / (right_count == 0 ? 1 : right_count);
      hash = (hash << 1) | (mean_right < mean_left ? 1u : 0u);
    }
  }
  return hash;
}

}  // namespace wendloft
