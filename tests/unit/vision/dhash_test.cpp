#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "core/vision/dhash.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

using test::TestImage;

// The hash by its definition, pixel by pixel: each pixel's luminance added to
// its cell, each cell's mean compared with its right neighbour's.
std::uint64_t dhash_by_definition(const ImageView& image) {
  std::array<std::uint64_t, 72> sums{};
  std::array<std::uint64_t, 72> counts{};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      const std::size_t cell = std::uint64_t{8} * y / image.height * 9 + std::uint64_t{9} * x / image.width;
      sums[cell] += (77u * p[2] + 150u * p[1] + 29u * p[0]) >> 8;
      counts[cell] += 1;
    }
  }
  std::uint64_t hash = 0;
  for (std::size_t r = 0; r < 8; ++r) {
    for (std::size_t c = 0; c < 8; ++c) {
      const std::size_t left = r * 9 + c;
      const std::uint64_t mean_left = sums[left] / std::max<std::uint64_t>(counts[left], 1);
      const std::uint64_t mean_right = sums[left + 1] / std::max<std::uint64_t>(counts[left + 1], 1);
      hash = (hash << 1) | (mean_right < mean_left ? 1u : 0u);
    }
  }
  return hash;
}

TEST(Dhash64, MatchesItsDefinitionForEverySizeAndStride) {
  std::mt19937 random(20261226);
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1},   {1, 9},   {9, 1},   {8, 8},    {9, 8},
                                                           {10, 7},  {17, 3},  {3, 17},  {64, 48},  {97, 61},
                                                           {960, 540}, {1920, 1}, {1, 1080}, {333, 250}};
  for (const auto& [width, height] : sizes) {
    for (const std::size_t padding : {std::size_t{0}, std::size_t{12}}) {
      const std::size_t stride = std::size_t{width} * 4 + padding;
      std::vector<std::uint8_t> bytes(stride * height);
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() & (random() & 1 ? 0xff : 0x0f));
      const ImageView view{bytes, width, height, stride};
      EXPECT_EQ(dhash64(view), dhash_by_definition(view)) << width << "x" << height << " +" << padding;
    }
  }
  const TestImage screen = [] {
    TestImage i(960, 540);
    i.paint_text_screen();
    i.paint_photo(600, 120, 200, 140, 3);
    return i;
  }();
  EXPECT_EQ(dhash64(screen.view()), dhash_by_definition(screen.view()));
}

TEST(Dhash64, UniformAndEmptyImagesHashToZero) {
  EXPECT_EQ(dhash64(TestImage(64, 48, 90, 120, 200).view()), 0u);
  TestImage image(64, 48);
  EXPECT_EQ(dhash64(image.bytes.data(), image.bytes.size(), 0, 48, 256), 0u);
  EXPECT_EQ(dhash64(image.bytes.data(), image.bytes.size(), 64, 0, 256), 0u);
  image.paint_photo(0, 0, 64, 48);
  ASSERT_NE(dhash64(image.view()), 0u);
  // Rows that would run past the buffer are never read.
  EXPECT_EQ(dhash64(image.bytes.data(), image.bytes.size() - 1, 64, 48, 256), 0u);
  EXPECT_EQ(dhash64(image.bytes.data(), image.bytes.size(), 64, 48, 300), 0u);
}

TEST(Dhash64, BitsRunFromTheFirstRowsFirstPairDown) {
  TestImage image(90, 80, 128, 128, 128);  // cells of 10 x 10 pixels
  image.fill(0, 0, 10, 10, 255, 255, 255);  // row 0, column 0 brighter than column 1: bit 63
  image.fill(80, 70, 10, 10, 0, 0, 0);      // row 7, column 8 darker than column 7: bit 0
  EXPECT_EQ(dhash64(image.view()), (std::uint64_t{1} << 63) | 1u);

  TestImage dark_to_bright(90, 80);
  dark_to_bright.paint_gradient();
  EXPECT_EQ(dhash64(dark_to_bright.view()), 0u);
  for (std::uint32_t y = 0; y < 80; ++y)
    for (std::uint32_t x = 0; x < 90; ++x) {
      const auto v = static_cast<std::uint8_t>(255 - x * 255 / 89);
      dark_to_bright.set(x, y, v, v, v);
    }
  EXPECT_EQ(dhash64(dark_to_bright.view()), ~std::uint64_t{0});
}

TEST(Dhash64, UsesTheGreenHeavyLuminance) {
  // Pure green left, pure red right: luminance 149 vs 76, so every pair falls.
  TestImage image(18, 8);
  image.fill(0, 0, 9, 8, 0, 255, 0);
  image.fill(9, 0, 9, 8, 0, 0, 255);
  EXPECT_EQ(dhash64(image.view()) & 0x0F0F0F0F0F0F0F0Full, 0x0808080808080808ull);
}

TEST(Dhash64, RegionOfALargerImageHashesLikeTheSameImageAlone) {
  TestImage alone(40, 30);
  alone.paint_photo(0, 0, 40, 30, 7);
  TestImage canvas(100, 60, 10, 10, 10);
  for (std::uint32_t y = 0; y < 30; ++y)
    std::copy_n(alone.pixel(0, y), 40 * 4, canvas.pixel(25, y + 20));
  const std::size_t offset = (20 * 100 + 25) * 4;
  EXPECT_EQ(dhash64(canvas.bytes.data() + offset, canvas.bytes.size() - offset, 40, 30, 400), dhash64(alone.view()));
}

TEST(Dhash64, ShiftedImageDiffersInFewBitsAndAnotherInMany) {
  // Blocks of the hash's cell size with well separated grey levels, like a picture's large shapes.
  const auto blocks = [](TestImage& image, std::uint32_t shift, std::uint32_t seed) {
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) {
        const std::uint32_t cell = ((x + shift) / 40) * 31 + (y / 25) * 17 + seed;
        const auto v = static_cast<std::uint8_t>(20 + (cell * 7919 % 8) * 30);
        image.set(x, y, v, v, v);
      }
  };
  TestImage first(360, 200), shifted(360, 200), other(360, 200);
  blocks(first, 0, 0);
  blocks(shifted, 3, 0);
  blocks(other, 0, 5);
  const auto a = dhash64(first.view());
  EXPECT_EQ(dhash64(first.view()), a);
  EXPECT_LE(hash_distance(a, dhash64(shifted.view())), 4) << hash_distance(a, dhash64(shifted.view()));
  EXPECT_GE(hash_distance(a, dhash64(other.view())), 5) << hash_distance(a, dhash64(other.view()));
  EXPECT_FALSE(frame_changed(true, a, dhash64(shifted.view())));
  EXPECT_GE(hash_distance(a, dhash64(other.view())), 5);
  EXPECT_TRUE(frame_changed(true, a, dhash64(other.view())));
  EXPECT_TRUE(frame_changed(false, a, a));
}

}  // namespace
}  // namespace wendloft
