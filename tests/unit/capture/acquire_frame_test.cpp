#include "core/capture/acquire_frame.hpp"

#include <gtest/gtest.h>

#include "core/capture/frame_reads.hpp"
#include "core/capture/init_capture.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_display_capture.hpp"

namespace wendloft {
namespace {

using test::FakeAcquireKind;
using test::position_image;

class AcquireFrameTest : public test::DataFolderTest {
 protected:
  AcquireFrameTest() : screen(system.add_output(system.add_adapter(), {0, 0, 1920, 1080})) {}

  CaptureOutput& output() {
    if (!state.outputs) init_capture(state, system, 0);
    return state.outputs->front();
  }

  test::FakeDisplaySystem system;
  test::FakeDisplayOutput& screen;
  CaptureState state;
};

TEST_F(AcquireFrameTest, NewImageMakesATextureWithTheFullMipChain) {
  screen.push_image(position_image(1920, 1080));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  const CaptureOutput& out = output();
  ASSERT_TRUE(out.frame_texture);
  ASSERT_TRUE(out.frame_view);
  EXPECT_EQ(out.width, 1920u);
  EXPECT_EQ(out.height, 1080u);
  EXPECT_EQ(out.mip_levels, 3u);
  const platform::TextureDescription description = out.frame_texture->description();
  EXPECT_EQ(description.mip_levels, 3u);
  EXPECT_EQ(description.usage, platform::TextureUsage::gpu_only);
  EXPECT_TRUE(description.bind_shader_resource && description.bind_render_target && description.generate_mips);
  EXPECT_FALSE(description.cpu_read);
  EXPECT_EQ(system.counts().copies, 1);
  EXPECT_EQ(system.counts().mips, 1);
  EXPECT_EQ(system.counts().releases, 1) << "every acquired frame is released";
}

TEST_F(AcquireFrameTest, UnchangedScreenMakesNoCopyAndNoRead) {
  screen.push_image(position_image(640, 480));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  const test::FakeCaptureCounts before = system.counts();
  screen.push(FakeAcquireKind::unchanged);
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::no_new_frame);
  screen.push(FakeAcquireKind::no_present);
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::no_new_frame);
  EXPECT_EQ(system.counts().copies, before.copies);
  EXPECT_EQ(system.counts().mips, before.mips);
  EXPECT_EQ(system.counts().maps, before.maps);
  EXPECT_EQ(system.counts().textures, before.textures);
  EXPECT_EQ(system.counts().releases, before.releases + 1) << "a frame without an image is released too";
  EXPECT_TRUE(output().duplication);
}

TEST_F(AcquireFrameTest, SizeChangeMakesANewTextureAndReleasesBothStagingTextures) {
  screen.push_image(position_image(1920, 1080));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  ASSERT_TRUE(read_frame(*state.outputs, 0, 1, true));
  ASSERT_TRUE(copy_region_rotated(*state.outputs, 0, 0, {10, 10, 50, 50}));
  std::weak_ptr<platform::GpuTexture> old_texture = output().frame_texture;
  std::weak_ptr<platform::GpuTexture> old_frame_staging = output().frame_staging;
  std::weak_ptr<platform::GpuTexture> old_region_staging = output().region_staging;
  ASSERT_FALSE(old_frame_staging.expired());
  ASSERT_FALSE(old_region_staging.expired());

  screen.push_image(position_image(1920, 1080));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  EXPECT_FALSE(old_texture.expired()) << "the same size keeps the texture";
  EXPECT_FALSE(old_frame_staging.expired());

  const int flushes = system.counts().flushes;
  screen.push_image(position_image(1280, 1024));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  EXPECT_TRUE(old_texture.expired());
  EXPECT_TRUE(old_frame_staging.expired());
  EXPECT_TRUE(old_region_staging.expired());
  EXPECT_FALSE(output().frame_staging);
  EXPECT_FALSE(output().region_staging);
  EXPECT_EQ(output().region_staging_width, 0u);
  EXPECT_EQ(output().width, 1280u);
  EXPECT_EQ(output().mip_levels, 3u);
  EXPECT_GT(system.counts().flushes, flushes);
  auto frame = read_frame(*state.outputs, 0, 0, false);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 1280u);
}

TEST_F(AcquireFrameTest, LostDuplicationIsMadeAgainOnceThenTheOutputFails) {
  screen.push(FakeAcquireKind::lost);
  screen.push(FakeAcquireKind::lost);
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::failed);
  EXPECT_EQ(system.counts().duplications, 2) << "the first one and one more in the same tick";
  EXPECT_FALSE(output().duplication);

  screen.push_image(position_image(64, 64));
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::new_frame) << "the next tick makes a new one";
  EXPECT_EQ(system.counts().duplications, 3);
}

TEST_F(AcquireFrameTest, LostDuplicationRecoversWithinTheTick) {
  screen.push(FakeAcquireKind::lost);
  screen.push_image(position_image(64, 64));
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  EXPECT_TRUE(output().duplication);

  screen.push(FakeAcquireKind::lost);
  screen.push(FakeAcquireKind::unchanged);
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::no_new_frame) << "a time-out after the remake";
  EXPECT_TRUE(output().duplication);
}

TEST_F(AcquireFrameTest, FailuresTable) {
  struct Case {
    const char* name;
    int duplicate_failures;
    int texture_failures;
    int view_failures;
    FakeAcquireKind kind;
    bool keeps_duplication;
    bool has_texture;
  };
  const Case cases[] = {
      {"duplication cannot be made", 1, 0, 0, FakeAcquireKind::new_image, false, false},
      {"duplication cannot be made again after a loss", 1, 0, 0, FakeAcquireKind::lost, false, false},
      {"frame texture cannot be made", 0, 1, 0, FakeAcquireKind::new_image, true, false},
      {"view cannot be made", 0, 0, 1, FakeAcquireKind::new_image, true, false},
      {"release fails", 0, 0, 0, FakeAcquireKind::release_fails, false, true},
  };
  for (const Case& c : cases) {
    test::FakeDisplaySystem fresh;
    test::FakeDisplayOutput& display = fresh.add_output(fresh.add_adapter(), {0, 0, 320, 200});
    CaptureState capture;
    init_capture(capture, fresh, 0);
    CaptureOutput& out = capture.outputs->front();
    if (c.kind == FakeAcquireKind::lost) {
      ASSERT_EQ(acquire_output_frame(out), FrameStatus::no_new_frame) << c.name;
    }
    display.duplicate_failures = c.duplicate_failures;
    fresh.faults().texture_failures = c.texture_failures;
    fresh.faults().view_failures = c.view_failures;
    display.push(c.kind, position_image(320, 200));
    EXPECT_EQ(acquire_output_frame(out), FrameStatus::failed) << c.name;
    EXPECT_EQ(static_cast<bool>(out.duplication), c.keeps_duplication) << c.name;
    EXPECT_EQ(static_cast<bool>(out.frame_texture), c.has_texture) << c.name;
  }
}

TEST_F(AcquireFrameTest, DuplicationRotationIsTakenWhenItIsMade) {
  screen.rotation = 2;
  screen.push_image(position_image(1080, 1920));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  EXPECT_EQ(output().rotation, 2u);
}

TEST_F(AcquireFrameTest, PauseReleasesTexturesButKeepsTheDuplication) {
  screen.push_image(position_image(640, 480));
  ASSERT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  ASSERT_TRUE(read_frame(*state.outputs, 0, 0, true));
  release_display_textures(output());
  EXPECT_FALSE(output().frame_texture);
  EXPECT_FALSE(output().frame_view);
  EXPECT_FALSE(output().frame_staging);
  EXPECT_FALSE(output().region_staging);
  EXPECT_TRUE(output().duplication);
  EXPECT_FALSE(read_frame(*state.outputs, 0, 0, false));
  screen.push_image(position_image(640, 480));
  EXPECT_EQ(acquire_output_frame(output()), FrameStatus::new_frame);
  EXPECT_TRUE(output().frame_texture);
}

}  // namespace
}  // namespace wendloft
