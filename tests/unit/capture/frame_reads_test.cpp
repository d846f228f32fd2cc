#include "core/capture/frame_reads.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/init_capture.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_display_capture.hpp"

namespace wendloft {
namespace {

using test::position_image;
using test::position_pixel;

std::uint32_t pixel_at(const CapturedFrame& frame, std::uint32_t x, std::uint32_t y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, &frame.bytes[(std::size_t{y} * frame.width + x) * 4], 4);
  return pixel;
}

CapturedFrame crop(const CapturedFrame& frame, const CaptureRegion& region) {
  CapturedFrame part{{}, region.width, region.height};
  for (std::uint32_t y = 0; y < region.height; ++y) {
    const auto* row = &frame.bytes[(std::size_t{region.y + y} * frame.width + region.x) * 4];
    part.bytes.insert(part.bytes.end(), row, row + std::size_t{region.width} * 4);
  }
  return part;
}

class FrameReadsTest : public test::DataFolderTest {
 protected:
  // One display showing a position image of `width` × `height` (unrotated).
  void show(std::uint32_t width, std::uint32_t height, std::uint32_t rotation = 1) {
    system = std::make_unique<test::FakeDisplaySystem>();
    auto& screen = system->add_output(system->add_adapter(), {0, 0, 1, 1}, rotation);
    state = CaptureState{};
    init_capture(state, *system, 0);
    screen.push_image(position_image(width, height));
    ASSERT_EQ(acquire_output_frame(state.outputs->front()), FrameStatus::new_frame);
  }
  std::vector<CaptureOutput>& outputs() { return *state.outputs; }
  CaptureOutput& output() { return state.outputs->front(); }

  std::unique_ptr<test::FakeDisplaySystem> system;
  CaptureState state;
};

TEST_F(FrameReadsTest, DisplayTurnedNinetyDegreesIsReadUpright) {
  show(300, 200, 2);
  auto frame = read_frame(outputs(), 0, 0, false);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 200u) << "the width the user sees is the texture's height";
  EXPECT_EQ(frame->height, 300u);
  // The user's top-left corner is the texture's bottom-left corner.
  EXPECT_EQ(pixel_at(*frame, 0, 0), position_pixel(0, 199));
  EXPECT_EQ(pixel_at(*frame, 199, 0), position_pixel(0, 0));
  EXPECT_EQ(pixel_at(*frame, 0, 299), position_pixel(299, 199));

  // A region given on the screen comes from the matching place of the texture.
  auto region = copy_region_rotated(outputs(), 0, 0, {20, 30, 40, 10});
  ASSERT_TRUE(region);
  EXPECT_EQ(region->width, 40u);
  EXPECT_EQ(region->height, 10u);
  EXPECT_EQ(pixel_at(*region, 0, 0), position_pixel(30, 200 - 1 - 20));
  EXPECT_EQ(pixel_at(*region, 39, 9), position_pixel(39, 200 - 1 - 59));
}

TEST_F(FrameReadsTest, RegionsMatchTheUprightFrameForEveryRotation) {
  const CaptureRegion regions[] = {
      {0, 0, 1, 1}, {5, 7, 20, 11}, {190, 3, 50, 50}, {0, 0, 10'000, 10'000}, {4'000, 4'000, 0, 0},
  };
  for (std::uint32_t rotation = 1; rotation <= 5; ++rotation) {  // 5: not a rotation, treated as identity
    show(130, 210, rotation);
    for (std::uint32_t level = 0; level < 2; ++level) {
      auto upright = read_frame(outputs(), 0, level, false);
      ASSERT_TRUE(upright);
      for (const CaptureRegion& region : regions) {
        const CaptureRegion clamped = clamp_region(region, upright->width, upright->height);
        auto part = copy_region_rotated(outputs(), 0, level, region);
        ASSERT_TRUE(part) << rotation;
        const CapturedFrame expected = crop(*upright, clamped);
        EXPECT_EQ(part->width, expected.width) << "rotation " << rotation << " level " << level;
        EXPECT_EQ(part->height, expected.height) << "rotation " << rotation << " level " << level;
        EXPECT_EQ(part->bytes, expected.bytes) << "rotation " << rotation << " level " << level << " region "
                                               << region.x << "," << region.y;
      }
    }
  }
}

TEST_F(FrameReadsTest, LevelsAreCappedAndMadeByABoxFilter) {
  show(1920, 1080);
  auto half = read_frame(outputs(), 0, 1, false);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 960u);
  EXPECT_EQ(half->height, 540u);
  // Level 1 pixel (1, 0) averages level-0 pixels x 2..3, y 0..1: B = 2.5 rounds to 3, G = 0.5 to 1.
  EXPECT_EQ(pixel_at(*half, 1, 0) & 0xffffu, 0x0103u);
  auto last = read_frame(outputs(), 0, 9, false);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->width, 480u) << "a level past the chain reads the last one";
  EXPECT_EQ(last->height, 270u);
}

TEST_F(FrameReadsTest, KeptStagingTextureIsReusedAtItsLevelOnly) {
  show(1920, 1080);
  const int made = system->counts().staging_textures;
  ASSERT_TRUE(read_frame(outputs(), 0, 1, true));
  EXPECT_EQ(system->counts().staging_textures, made + 1);
  EXPECT_TRUE(output().frame_staging);
  EXPECT_EQ(output().frame_staging_level, 1u);
  const int flushes = system->counts().flushes;
  ASSERT_TRUE(read_frame(outputs(), 0, 1, true));
  EXPECT_EQ(system->counts().staging_textures, made + 1) << "reused";
  EXPECT_EQ(system->counts().flushes, flushes) << "no flush after a reused texture";

  std::weak_ptr<platform::GpuTexture> kept = output().frame_staging;
  ASSERT_TRUE(read_frame(outputs(), 0, 0, false));
  EXPECT_EQ(system->counts().staging_textures, made + 2);
  EXPECT_EQ(output().frame_staging.get(), kept.lock().get()) << "a read without keep leaves the cache alone";
  EXPECT_GT(system->counts().flushes, flushes);

  ASSERT_TRUE(read_frame(outputs(), 0, 2, true));
  EXPECT_TRUE(kept.expired()) << "another level replaces the cached texture";
  EXPECT_EQ(output().frame_staging_level, 2u);
}

TEST_F(FrameReadsTest, RegionStagingTextureOnlyGrows) {
  show(800, 600);
  ASSERT_TRUE(copy_region_rotated(outputs(), 0, 0, {0, 0, 100, 40}));
  EXPECT_EQ(output().region_staging_width, 100u);
  EXPECT_EQ(output().region_staging_height, 40u);
  const int made = system->counts().staging_textures;
  ASSERT_TRUE(copy_region_rotated(outputs(), 0, 0, {10, 10, 60, 30}));
  EXPECT_EQ(system->counts().staging_textures, made) << "a smaller region reuses it";
  auto tall = copy_region_rotated(outputs(), 0, 0, {50, 50, 30, 90});
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->width, 30u);
  EXPECT_EQ(tall->height, 90u);
  EXPECT_EQ(pixel_at(*tall, 0, 0), position_pixel(50, 50));
  EXPECT_EQ(output().region_staging_width, 100u) << "the larger of old and needed in each side";
  EXPECT_EQ(output().region_staging_height, 90u);
  EXPECT_EQ(system->counts().staging_textures, made + 1);
}

TEST_F(FrameReadsTest, ErrorsCarryTheirText) {
  show(64, 64);
  system->faults().map_failures = 2;
  auto frame = read_frame(outputs(), 0, 0, true);
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().message, "device removed");
  auto region = copy_region_rotated(outputs(), 0, 0, {0, 0, 8, 8});
  ASSERT_FALSE(region);
  EXPECT_EQ(region.error().message, "device removed");

  system->faults().texture_failures = 1;
  auto no_staging = read_frame(outputs(), 0, 1, false);
  ASSERT_FALSE(no_staging);
  EXPECT_EQ(no_staging.error().message, "out of video memory");

  EXPECT_FALSE(read_frame(outputs(), 1, 0, false)) << "no such display";
  release_display_textures(output());
  EXPECT_FALSE(read_frame(outputs(), 0, 0, false));
  EXPECT_FALSE(copy_region_rotated(outputs(), 0, 0, {0, 0, 8, 8}));
}

}  // namespace
}  // namespace wendloft
