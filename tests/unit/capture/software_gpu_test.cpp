#include <gtest/gtest.h>

#include <vector>

#include "platform/software_gpu.hpp"

namespace wendloft::platform {
namespace {

// A copy out of a frame whose fourth bytes are padding makes them opaque and
// keeps every colour byte; any other copy keeps all four bytes.
TEST(SoftwareGpuCopy, MakesPaddingAlphaOpaqueInTheSameCopy) {
  constexpr std::uint32_t width = 5, height = 3, pitch = width * 4 + 8;
  std::vector<std::uint8_t> pixels(pitch * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  SoftwareGpuContext context;
  for (const bool padding : {true, false}) {
    SoftwareTexture frame(width, height, pixels.data(), pitch, padding);
    SoftwareTexture copy(TextureDescription{width, height, 1});
    context.copy_subresource_region(copy, 0, 0, 0, frame, 0, std::nullopt);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* from = pixels.data() + y * pitch + x * 4;
        const std::uint8_t* to = copy.level_data(0) + y * copy.row_pitch(0) + x * 4;
        EXPECT_EQ(to[0], from[0]);
        EXPECT_EQ(to[1], from[1]);
        EXPECT_EQ(to[2], from[2]);
        EXPECT_EQ(to[3], padding ? 0xff : from[3]) << x << "," << y;
      }
    }
  }
  // The frame's own bytes are left as the X server wrote them.
  EXPECT_EQ(pixels[3], static_cast<std::uint8_t>(3 * 37 + 11));
}

}  // namespace
}  // namespace wendloft::platform
