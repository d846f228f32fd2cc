#pragma once
// Small B, G, R, A images for the image-analysis tests and benchmarks.
#include <cstdint>
#include <vector>

#include "core/vision/image_view.hpp"

namespace wendloft::test {

struct TestImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;  // tightly packed rows

  TestImage(std::uint32_t w, std::uint32_t h, std::uint8_t b = 240, std::uint8_t g = 240, std::uint8_t r = 240);
  ImageView view() const { return packed_view(bytes, width, height); }
  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) { return bytes.data() + (std::size_t{y} * width + x) * 4; }
  void set(std::uint32_t x, std::uint32_t y, std::uint8_t b, std::uint8_t g, std::uint8_t r);
  // Fills a rectangle with photo-like noise (fixed seed: the same call gives the same pixels).
  void paint_photo(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t seed = 1);
  void fill(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g,
            std::uint8_t r);
  // Horizontal luminance gradient, left dark to right bright.
  void paint_gradient();
  // A screenshot-like picture: flat panels with lines of "text".
  void paint_text_screen();
};

}  // namespace wendloft::test
