#include "support/test_images.hpp"

namespace wendloft::test {

TestImage::TestImage(std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    : width(w), height(h), bytes(std::size_t{w} * h * 4) {
  fill(0, 0, w, h, b, g, r);
}

void TestImage::set(std::uint32_t x, std::uint32_t y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::uint8_t* p = pixel(x, y);
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = 255;
}

void TestImage::fill(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t b,
                     std::uint8_t g, std::uint8_t r) {
  for (std::uint32_t yy = y; yy < y + h && yy < height; ++yy)
    for (std::uint32_t xx = x; xx < x + w && xx < width; ++xx) set(xx, yy, b, g, r);
}

void TestImage::paint_photo(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (std::uint32_t yy = y; yy < y + h && yy < height; ++yy) {
    for (std::uint32_t xx = x; xx < x + w && xx < width; ++xx) {
      state = state * 1664525u + 1013904223u;
      set(xx, yy, static_cast<std::uint8_t>(state >> 8), static_cast<std::uint8_t>(state >> 16),
          static_cast<std::uint8_t>(state >> 24));
    }
  }
}

void TestImage::paint_gradient() {
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>(std::uint64_t{x} * 255 / (width > 1 ? width - 1 : 1));
      set(x, y, v, v, v);
    }
}

void TestImage::paint_text_screen() {
  fill(0, 0, width, height, 250, 250, 250);
  fill(0, 0, width, 40, 60, 50, 40);
  for (std::uint32_t y = 60; y + 12 < height; y += 22)
    for (std::uint32_t x = 20; x + 8 < width; x += 9)
      if ((x * 7 + y * 3) % 11 > 2) fill(x, y, 6, 10, 20, 20, 20);
}

}  // namespace wendloft::test
