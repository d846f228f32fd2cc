#pragma once
// A read-only view of B, G, R, A pixels: rows `stride` bytes apart.
#include <cstddef>
#include <cstdint>
#include <span>

namespace wendloft {

struct ImageView {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;

  // Every pixel of the view lies inside `bytes`.
  bool fits() const {
    if (width == 0 || height == 0) return true;
    const std::size_t row_bytes = std::size_t{width} * 4;
    if (stride < row_bytes || bytes.size() < row_bytes) return false;
    return std::size_t{height} - 1 <= (bytes.size() - row_bytes) / stride;
  }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const { return bytes.data() + y * stride + std::size_t{x} * 4; }
};

// A rectangle of pixels: x, y, width, height.
struct PixelRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// A view of tightly packed rows.
inline ImageView packed_view(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
  return ImageView{bytes, width, height, std::size_t{width} * 4};
}

}  // namespace wendloft
