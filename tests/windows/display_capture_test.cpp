// Display capture on Direct3D 11 and DXGI: the adapters and outputs of the
// desktop, the duplication's failure coming back as the interface's error, and
// the scanner's texture steps (the desktop image copied into a texture with
// generated mips, whole levels and regions read back through staging
// textures) on a real device.
#include <gtest/gtest.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/frame_reads.hpp"
#include "core/capture/init_capture.hpp"
#include "platform/display_capture.hpp"
#include "platform/windows/windows_d3d11_gpu.hpp"
#include "support/data_folder_fixture.hpp"

namespace {

using Microsoft::WRL::ComPtr;
using wendloft::CaptureOutput;
using wendloft::CaptureRegion;
using wendloft::FrameStatus;
namespace platform = wendloft::platform;
namespace win32 = wendloft::platform::win32;

// Uniform 4 × 4 blocks, so every mip level down to level 2 is exact whatever
// filter the driver uses: the block at (bx, by) has blue = bx, green = by, red = 200.
constexpr std::uint32_t kWidth = 1040;  // 3 levels: 1040, 520, 260
constexpr std::uint32_t kHeight = 24;

std::vector<std::uint8_t> block_pattern() {
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = pixels.data() + (std::size_t{y} * kWidth + x) * 4;
      pixel[0] = static_cast<std::uint8_t>(x / 4);
      pixel[1] = static_cast<std::uint8_t>(y / 4);
      pixel[2] = 200;
      pixel[3] = 255;
    }
  }
  return pixels;
}

// B, G, R, A of level `level` at (x, y) of the block pattern.
std::array<std::uint8_t, 4> expected_pixel(std::uint32_t level, std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::uint8_t>((x << level) / 4), static_cast<std::uint8_t>((y << level) / 4), 200, 255};
}

std::array<std::uint8_t, 4> pixel_at(const wendloft::CapturedFrame& frame, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = frame.bytes.data() + (std::size_t{y} * frame.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Hands out one desktop image, as a duplication does after a change.
class OneImageDuplication final : public platform::OutputDuplication {
 public:
  OneImageDuplication(std::shared_ptr<platform::GpuTexture> image, std::uint32_t rotation)
      : image_(std::move(image)), rotation_(rotation) {}
  std::uint32_t rotation() const override { return rotation_; }
  std::expected<platform::AcquiredFrame, platform::AcquireError> acquire_next_frame(std::uint32_t) override {
    return platform::AcquiredFrame{1, image_};
  }
  std::expected<void, platform::DisplayError> release_frame() override { return {}; }

 private:
  std::shared_ptr<platform::GpuTexture> image_;
  std::uint32_t rotation_;
};

class D3D11CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const HRESULT made = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                           nullptr, 0, D3D11_SDK_VERSION, &device_, nullptr, &context_);
    ASSERT_TRUE(SUCCEEDED(made)) << std::hex << made;
  }

  // An output whose duplication has delivered the block pattern.
  CaptureOutput acquired_output(std::uint32_t rotation) {
    const std::vector<std::uint8_t> pixels = block_pattern();
    D3D11_TEXTURE2D_DESC description{};
    description.Width = kWidth;
    description.Height = kHeight;
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    description.SampleDesc = {1, 0};
    description.Usage = D3D11_USAGE_DEFAULT;
    const D3D11_SUBRESOURCE_DATA data{pixels.data(), kWidth * 4, 0};
    ComPtr<ID3D11Texture2D> image;
    EXPECT_TRUE(SUCCEEDED(device_->CreateTexture2D(&description, &data, &image)));

    const platform::DeviceAndContext gpu = win32::wrap_d3d11_device(device_, context_);
    CaptureOutput output;
    output.device = gpu.device;
    output.context = gpu.context;
    output.duplication = std::make_shared<OneImageDuplication>(win32::wrap_d3d11_texture(image), rotation);
    output.rotation = rotation;
    EXPECT_EQ(wendloft::acquire_output_frame(output), FrameStatus::new_frame);
    return output;
  }

  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
};

TEST_F(D3D11CaptureTest, EveryMipLevelOfTheDesktopImageReadsBackThroughAStagingTexture) {
  std::vector<CaptureOutput> outputs;
  outputs.push_back(acquired_output(1));
  ASSERT_EQ(outputs[0].mip_levels, 3u);

  struct Case {
    std::uint32_t asked, level, width, height;
  };
  for (const Case c : {Case{0, 0, 1040, 24}, Case{1, 1, 520, 12}, Case{2, 2, 260, 6}, Case{7, 2, 260, 6}}) {
    SCOPED_TRACE(c.asked);
    const auto frame = wendloft::read_frame(outputs, 0, c.asked, true);
    ASSERT_TRUE(frame) << frame.error().message;
    ASSERT_EQ(frame->width, c.width);
    ASSERT_EQ(frame->height, c.height);
    ASSERT_EQ(frame->bytes.size(), std::size_t{c.width} * c.height * 4);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{c.width - 1, c.height - 1}, std::pair{c.width / 2, 1u}}) {
      EXPECT_EQ(pixel_at(*frame, x, y), expected_pixel(c.level, x, y)) << x << "," << y;
    }
    EXPECT_EQ(outputs[0].frame_staging_level, c.level);
  }
  // The staging texture kept for a level serves the next read at that level.
  const auto kept = outputs[0].frame_staging;
  ASSERT_TRUE(wendloft::read_frame(outputs, 0, 2, true));
  EXPECT_EQ(outputs[0].frame_staging, kept);
}

TEST_F(D3D11CaptureTest, RegionsComeFromTheMatchingPlaceOfTheTextureAlsoOnATurnedDisplay) {
  std::vector<CaptureOutput> outputs;
  outputs.push_back(acquired_output(1));
  const auto region = wendloft::copy_region_rotated(outputs, 0, 1, CaptureRegion{100, 4, 30, 5});
  ASSERT_TRUE(region) << region.error().message;
  ASSERT_EQ(region->width, 30u);
  ASSERT_EQ(region->height, 5u);
  EXPECT_EQ(pixel_at(*region, 0, 0), expected_pixel(1, 100, 4));
  EXPECT_EQ(pixel_at(*region, 29, 4), expected_pixel(1, 129, 8));

  // Turned by 90°: the user sees the level-0 image as 24 wide and 1040 high,
  // and the user's pixel (x, y) is the texture's (y, 23 - x).
  std::vector<CaptureOutput> turned;
  turned.push_back(acquired_output(2));
  const auto frame = wendloft::read_frame(turned, 0, 0, false);
  ASSERT_TRUE(frame) << frame.error().message;
  ASSERT_EQ(frame->width, 24u);
  ASSERT_EQ(frame->height, 1040u);
  EXPECT_EQ(pixel_at(*frame, 0, 0), expected_pixel(0, 0, 23));
  EXPECT_EQ(pixel_at(*frame, 23, 1039), expected_pixel(0, 1039, 0));
  const auto part = wendloft::copy_region_rotated(turned, 0, 0, CaptureRegion{2, 600, 8, 20});
  ASSERT_TRUE(part) << part.error().message;
  ASSERT_EQ(part->width, 8u);
  ASSERT_EQ(part->height, 20u);
  for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{7u, 19u}, std::pair{3u, 11u}}) {
    EXPECT_EQ(pixel_at(*part, x, y), expected_pixel(0, 600 + y, 23 - (2 + x))) << x << "," << y;
  }
}

TEST_F(D3D11CaptureTest, ATextureTheCpuCannotReadAndAnEmptyTextureAreErrorsWithTheSystemsText) {
  const platform::DeviceAndContext gpu = win32::wrap_d3d11_device(device_, context_);
  platform::TextureDescription gpu_only;
  gpu_only.width = 8;
  gpu_only.height = 8;
  auto texture = gpu.device->create_texture(gpu_only);
  ASSERT_TRUE(texture) << texture.error().message;
  const auto mapped = gpu.context->map_read(**texture);
  ASSERT_FALSE(mapped);
  EXPECT_NE(mapped.error().message.find("(0x"), std::string::npos) << mapped.error().message;

  gpu_only.width = 0;
  const auto empty = gpu.device->create_texture(gpu_only);
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().message.find("(0x"), std::string::npos) << empty.error().message;
}

TEST(DxgiDisplaySystem, ListsTheDesktopsOutputsAndReportsAFailedDuplicationAsItsError) {
  auto factory = platform::create_display_system()->create_factory();
  ASSERT_TRUE(factory) << factory.error().message;
  const auto adapter = (*factory)->adapter(0);
  ASSERT_TRUE(adapter);
  const auto output = adapter->output(0);
  ASSERT_TRUE(output);
  const auto description = output->description();
  ASSERT_TRUE(description) << description.error().message;
  EXPECT_TRUE(description->attached_to_desktop);
  EXPECT_GT(description->desktop.right, description->desktop.left);
  EXPECT_GT(description->desktop.bottom, description->desktop.top);
  EXPECT_TRUE(output->supports_duplication());
  EXPECT_FALSE((*factory)->adapter(64));
  EXPECT_FALSE(adapter->output(64));

  auto gpu = adapter->create_device();
  ASSERT_TRUE(gpu) << gpu.error().message;
  auto duplication = output->duplicate_output(*gpu->device);
  CaptureOutput captured;
  captured.device = gpu->device;
  captured.context = gpu->context;
  captured.output = output;
  const FrameStatus status = wendloft::acquire_output_frame(captured);
  if (!duplication) {
    // Systems without desktop duplication (Wine answers E_NOTIMPL) say why, and
    // the scanner's output counts as failed for the tick, holding no duplication.
    EXPECT_NE(duplication.error().message.find("(0x8"), std::string::npos) << duplication.error().message;
    EXPECT_EQ(status, FrameStatus::failed);
    EXPECT_FALSE(captured.duplication);
  } else {
    EXPECT_GE((*duplication)->rotation(), 1u);
    EXPECT_NE(status, FrameStatus::failed);
  }
}

using DxgiScannerCaptureTest = wendloft::test::DataFolderTest;

TEST_F(DxgiScannerCaptureTest, TheScannersDisplayListComesFromDxgiAndATickWithoutADuplicationCountsAsFailed) {
  wendloft::CaptureState state;
  const auto system = platform::create_display_system();
  const std::size_t count = wendloft::init_capture(state, *system, 1'000);
  ASSERT_GE(count, 1u);
  ASSERT_TRUE(state.outputs);
  EXPECT_NE(log_text().find("capture-ready outputs=" + std::to_string(count)), std::string::npos) << log_text();
  CaptureOutput& first = state.outputs->front();
  EXPECT_GT(first.desktop.right, first.desktop.left);
  EXPECT_EQ(first.rotation, 1u);

  const FrameStatus status = wendloft::acquire_output_frame(first);
  for (std::size_t i = 1; i < state.outputs->size(); ++i) wendloft::acquire_output_frame((*state.outputs)[i]);
  const auto working = static_cast<std::uint32_t>(
      std::count_if(state.outputs->begin(), state.outputs->end(),
                    [](const CaptureOutput& output) { return output.duplication != nullptr; }));
  EXPECT_EQ(wendloft::record_capture_health(state), working);
  EXPECT_EQ(state.capture_failures, working == 0 ? 1u : 0u);
  if (working == 0) {
    EXPECT_EQ(status, FrameStatus::failed);  // as under Wine, whose duplication is not implemented
  }
}

}  // namespace
