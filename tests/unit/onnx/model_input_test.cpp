#include <gtest/gtest.h>

#include <vector>

#include "core/onnx/model_session.hpp"

namespace wendloft {
namespace {

TEST(FillModelInput, FarColumnIsSampledFromTheCropItself) {
  // One row of 2^24 + 4 pixels; column 2^24 + 3 is the crop. A float cannot hold
  // that index and rounds it up to the next column, which lies past the image:
  // a marker pixel placed there must never be read.
  constexpr std::uint32_t kWidth = (1u << 24) + 4;
  constexpr std::uint32_t kColumn = kWidth - 1;
  std::vector<std::uint8_t> bytes((std::size_t{kWidth} + 1) * 4, 0);
  std::uint8_t* crop = bytes.data() + std::size_t{kColumn} * 4;
  crop[0] = 40, crop[1] = 80, crop[2] = 200;  // B, G, R
  std::uint8_t* marker = crop + 4;
  marker[0] = 1, marker[1] = 2, marker[2] = 3;

  constexpr std::size_t N = 224;  // mobilenet: samples / 255
  std::vector<float> planes(3 * N * N);
  const std::size_t image_length = std::size_t{kWidth} * 4;
  ASSERT_TRUE(fill_model_input(ModelSlot::mobilenet, planes, bytes.data(), image_length, image_length,
                               CropBox{kColumn, 0, 1, 1}));
  for (std::size_t i = 0; i < N * N; i += 1009) {
    EXPECT_EQ(planes[i], 200 / 255.0f) << i;
    EXPECT_EQ(planes[N * N + i], 80 / 255.0f) << i;
    EXPECT_EQ(planes[2 * N * N + i], 40 / 255.0f) << i;
  }
}

}  // namespace
}  // namespace wendloft
