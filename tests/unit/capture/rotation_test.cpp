#include "core/capture/rotation.hpp"

#include <gtest/gtest.h>

#include "core/capture/mip_levels.hpp"

namespace wendloft {
namespace {

TEST(ClampRegion, StaysInsideAndIsNeverEmpty) {
  struct Case {
    CaptureRegion region;
    CaptureRegion clamped;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{90, 50, 30, 40}, {90, 50, 10, 30}},    // sticks out right and bottom
      {{500, 500, 30, 40}, {99, 79, 1, 1}},    // starts outside
      {{0, 0, 0, 0}, {0, 0, 1, 1}},            // empty
      {{0, 0, 4'000'000'000u, 4'000'000'000u}, {0, 0, 100, 80}},
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_region(c.region, 100, 80), c.clamped) << c.region.x;
}

TEST(RegionToTextureBox, FollowsTheRotation) {
  // The user sees 100 × 80; region (10, 20) of 30 × 5.
  const CaptureRegion region{10, 20, 30, 5};
  struct Case {
    std::uint32_t rotation;
    platform::TextureBox box;
  };
  const Case cases[] = {
      {1, {10, 20, 40, 25}},
      {2, {20, 60, 25, 90}},  // left y, top W − x − w, width h, height w
      {3, {60, 55, 90, 60}},  // left W − x − w, top H − y − h
      {4, {55, 10, 60, 40}},  // left H − y − h, top x
      {0, {10, 20, 40, 25}},
  };
  for (const Case& c : cases) {
    const platform::TextureBox box = region_to_texture_box(region, 100, 80, c.rotation);
    EXPECT_EQ(box.left, c.box.left) << c.rotation;
    EXPECT_EQ(box.top, c.box.top) << c.rotation;
    EXPECT_EQ(box.right, c.box.right) << c.rotation;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.rotation;
  }
}

TEST(RotateToUser, MovesEveryPixelWhereTheUserSeesIt) {
  // A 3 × 2 image whose pixels are numbered 0..5 row by row (one byte per channel).
  std::vector<std::uint8_t> pixels(6 * 4, 255);
  for (std::uint8_t n = 0; n < 6; ++n) pixels[n * 4] = pixels[n * 4 + 1] = pixels[n * 4 + 2] = n;
  struct Case {
    std::uint32_t rotation;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> order;
  };
  const Case cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}},
      {2, 2, 3, {3, 0, 4, 1, 5, 2}},
      {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 2, 3, {2, 5, 1, 4, 0, 3}},
      {7, 3, 2, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const CapturedFrame turned = rotate_to_user(pixels, 3, 2, c.rotation);
    EXPECT_EQ(turned.width, c.width) << c.rotation;
    EXPECT_EQ(turned.height, c.height) << c.rotation;
    std::vector<std::uint8_t> order;
    for (std::size_t i = 0; i < turned.bytes.size(); i += 4) order.push_back(turned.bytes[i]);
    EXPECT_EQ(order, c.order) << c.rotation;
  }
}

TEST(MipLevels, CountAndAnalysisLevel) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t levels;
    std::uint32_t analysis;
  };
  const Case cases[] = {
      {1920, 1080, 3, 1},  // 1920, 960, 480; analysed at 960
      {3840, 2160, 4, 2},  // analysed at 960
      {2560, 1440, 4, 2},  // 2560, 1280, 640, 320; analysed at 640
      {1024, 768, 2, 0},   // exactly 1,024 is analysed whole
      {1080, 1920, 3, 1},  // the longer side counts, whatever its direction
      {512, 512, 1, 0},
      {1, 1, 1, 0},
      {7680, 4320, 5, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mip_level_count(c.width, c.height), c.levels) << c.width << "x" << c.height;
    EXPECT_EQ(analysis_level(c.width, c.height, c.levels), c.analysis) << c.width << "x" << c.height;
  }
  EXPECT_EQ(analysis_level(4096, 2160, 1), 0u) << "capped at the last level";
  EXPECT_EQ(mip_size(1080, 3), 135u);
  EXPECT_EQ(mip_size(5, 4), 1u);
}

}  // namespace
}  // namespace wendloft
