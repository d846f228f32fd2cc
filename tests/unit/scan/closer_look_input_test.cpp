// The skin share of a region and the square closer-look input.
#include <gtest/gtest.h>

#include "core/scan/closer_look_input.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

TEST(SkinShare, CountsEverySecondPixelOfEverySecondRow) {
  test::TestImage image(8, 8, /*b*/ 240, /*g*/ 240, /*r*/ 240);  // white: not skin
  // A skin tone (R 220, G 170, B 140) on the sampled pixels of the left half only.
  for (std::uint32_t y = 0; y < 8; y += 2)
    for (std::uint32_t x = 0; x < 4; x += 2) image.set(x, y, 140, 170, 220);
  EXPECT_FLOAT_EQ(skin_share(image.view(), {0, 0, 8, 8}), 0.5f);
  EXPECT_FLOAT_EQ(skin_share(image.view(), {0, 0, 4, 4}), 1.0f);
  EXPECT_FLOAT_EQ(skin_share(image.view(), {1, 1, 3, 3}), 0.0f) << "odd pixels are not the sampled ones";
  EXPECT_FLOAT_EQ(skin_share(image.view(), {0, 0, 0, 0}), 0.0f) << "nothing sampled";
  EXPECT_FLOAT_EQ(skin_share(image.view(), {6, 6, 1'000, 1'000}), 0.0f) << "clipped to the image";
  EXPECT_FLOAT_EQ(skin_share(image.view(), {9, 0, 4, 4}), 0.0f) << "outside the image";
}

TEST(ResizeSquare, KeepsAFlatColourAndScalesAGradient) {
  CapturedFrame flat{std::vector<std::uint8_t>(3 * 2 * 4, 0), 3, 2};
  for (std::size_t i = 0; i < flat.bytes.size(); i += 4) {
    flat.bytes[i] = 10;
    flat.bytes[i + 1] = 20;
    flat.bytes[i + 2] = 30;
  }
  const std::vector<std::uint8_t> out = resize_square(flat, 5);
  ASSERT_EQ(out.size(), 5u * 5u * 4u);
  for (std::size_t i = 0; i < out.size(); i += 4) {
    EXPECT_EQ(out[i], 10);
    EXPECT_EQ(out[i + 1], 20);
    EXPECT_EQ(out[i + 2], 30);
    EXPECT_EQ(out[i + 3], 255);
  }
  // Two columns, 0 and 200: four samples at x = -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
  CapturedFrame ramp{{0, 0, 0, 255, 200, 200, 200, 255}, 2, 1};
  const std::vector<std::uint8_t> row = resize_square(ramp, 4);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[4], 50);
  EXPECT_EQ(row[8], 150);
  EXPECT_EQ(row[12], 200);
}

TEST(ResizeSquare, AShortOrEmptySourceReadsNothingOutside) {
  const CapturedFrame empty{{}, 0, 0};
  EXPECT_EQ(resize_square(empty, 2).size(), 16u);
  const CapturedFrame short_bytes{std::vector<std::uint8_t>(4, 9), 4, 4};  // claims 16 pixels, holds one
  EXPECT_EQ(resize_square(short_bytes, 2), std::vector<std::uint8_t>(16, 255));
}

}  // namespace
}  // namespace wendloft
