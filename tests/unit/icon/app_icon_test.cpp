#include <gtest/gtest.h>

#include "core/icon/app_icon.hpp"

namespace wendloft {
namespace {

struct Pixel {
  std::uint8_t r, g, b, a;
};

Pixel pixel_at(const std::vector<std::uint8_t>& pixels, std::uint32_t size, std::uint32_t row, std::uint32_t column) {
  const std::size_t at = (static_cast<std::size_t>(row) * size + column) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(DrawAppIcon, PaintsTheColourInRgbOrder) {
  struct Case {
    std::uint32_t colour;
    Pixel rgb;
  };
  const Case cases[] = {{ICON_AMBER, {0xE8, 0xA3, 0x3D, 0}}, {ICON_GREY, {0x9A, 0x94, 0x8A, 0}},
                        {ICON_CORAL, {0xC2, 0x5A, 0x3E, 0}}};
  for (const Case& c : cases) {
    const auto pixels = draw_app_icon(64, c.colour);
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    for (const auto& [row, column] : {std::pair{32u, 32u}, std::pair{0u, 0u}}) {
      const Pixel p = pixel_at(pixels, 64, row, column);
      EXPECT_EQ(p.r, c.rgb.r);
      EXPECT_EQ(p.g, c.rgb.g);
      EXPECT_EQ(p.b, c.rgb.b);
    }
  }
}

TEST(DrawAppIcon, DiscRingAndRays) {
  for (const std::uint32_t size : {8u, 16u, 20u, 32u, 64u, 255u}) {
    const auto pixels = draw_app_icon(size, ICON_AMBER);
    const std::uint32_t mid = size / 2;
    EXPECT_EQ(pixel_at(pixels, size, mid, mid).a, 255) << size;
    for (const auto& [row, column] : {std::pair{0u, 0u}, std::pair{0u, size - 1}, std::pair{size - 1, 0u},
                                     std::pair{size - 1, size - 1}}) {
      EXPECT_EQ(pixel_at(pixels, size, row, column).a, 0) << size;
    }
  }
  // At 64: the disc reaches 16 pixels from the centre, the rays run from 21.76 to 30.72.
  const auto pixels = draw_app_icon(64, ICON_AMBER);
  const auto alpha = [&](std::uint32_t row, std::uint32_t column) { return pixel_at(pixels, 64, row, column).a; };
  EXPECT_EQ(alpha(32, 32 + 14), 255);  // inside the disc, on the 0° axis
  EXPECT_EQ(alpha(32, 32 + 18), 0);    // the ring between disc and ray
  EXPECT_EQ(alpha(32 - 19, 32), 0);    // the same ring at 270°
  EXPECT_EQ(alpha(32, 32 + 25), 255);  // in the 0° ray
  EXPECT_EQ(alpha(32 + 25, 32), 255);  // in the 90° ray
  EXPECT_EQ(alpha(32, 32 + 31), 0);    // past the ray's end
  EXPECT_EQ(alpha(32 + 18, 32 + 18), 255);  // in the 45° ray (along ≈ 25.5)
  EXPECT_EQ(alpha(32 + 8, 32 + 25), 0);     // between two rays
  // A pixel straddling the disc's edge at 45° is neither clear nor opaque.
  const std::uint8_t edge = alpha(32 + 11, 32 + 11);
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

TEST(DrawAppIcon, TinySizes) {
  EXPECT_TRUE(draw_app_icon(0, ICON_AMBER).empty());
  // One pixel: of its 16 samples (offsets ±0.125 and ±0.375 from the centre) the
  // four nearest lie in the disc of radius 0.25; none lies in a ray.
  const auto one = draw_app_icon(1, ICON_AMBER);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0], 0xE8);
  EXPECT_EQ(one[3], 4 * 255 / 16);
}

}  // namespace
}  // namespace wendloft
