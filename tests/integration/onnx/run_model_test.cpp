#include <gtest/gtest.h>

#include "core/onnx/model_session.hpp"
#include "core/scoring/combine_scores.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

std::filesystem::path model(const char* name) { return std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / name; }

ModelSession session_of(const char* name, ModelSlot slot) {
  const auto& environment = onnx_environment_init();
  if (!environment) throw std::runtime_error(environment.error());
  auto session = create_model_session(*environment, model(name), slot);
  if (!session) throw std::runtime_error(session.error());
  return std::move(*session);
}

std::expected<std::vector<float>, std::string> run(const ModelSession& session, const test::TestImage& image,
                                                   CropBox box) {
  return run_model(session, image.bytes.data(), image.bytes.size(), std::size_t{image.width} * 4, box);
}

TEST(RunModel, ProbeSeesRedGreenBlueWithEachSlotsNormalisation) {
  struct Case {
    ModelSlot slot;
    std::array<float, 3> expected;  // (value / 255 - mean) / deviation for R 250, G 128, B 10
  };
  const Case cases[] = {
      {ModelSlot::marqo, {(250 / 255.0f - 0.5f) / 0.5f, (128 / 255.0f - 0.5f) / 0.5f, (10 / 255.0f - 0.5f) / 0.5f}},
      {ModelSlot::freepik,
       {(250 / 255.0f - 0.48145467f) / 0.26862955f, (128 / 255.0f - 0.4578275f) / 0.2613026f,
        (10 / 255.0f - 0.40821072f) / 0.2757771f}},
      {ModelSlot::mobilenet, {250 / 255.0f, 128 / 255.0f, 10 / 255.0f}},
  };
  test::TestImage image(50, 40, /*b*/ 10, /*g*/ 128, /*r*/ 250);
  for (const auto& c : cases) {
    const ModelSession probe = session_of("probe.onnx", c.slot);
    auto values = run(probe, image, {3, 4, 40, 30});
    ASSERT_TRUE(values) << values.error();
    ASSERT_EQ(values->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR((*values)[i], c.expected[i], 1e-3) << slot_info(c.slot).name << " channel " << i;
  }
}

class IdentityModel : public ::testing::Test {
 protected:
  static constexpr std::uint32_t N = 224;  // mobilenet: the values are samples / 255
  ModelSession identity = session_of("identity.onnx", ModelSlot::mobilenet);

  float at(const std::vector<float>& planes, std::size_t channel, std::size_t row, std::size_t column) {
    return planes[(channel * N + row) * N + column];
  }
};

TEST_F(IdentityModel, CropOfTheInputSizeIsCopiedExactly) {
  // The crop sits at (5, 3) of a wider image whose rows carry padding beyond the crop.
  test::TestImage image(N + 20, N + 10);
  image.paint_photo(0, 0, image.width, image.height, 11);
  const std::size_t stride = std::size_t{image.width} * 4;
  auto planes = run_model(identity, image.bytes.data(), image.bytes.size(), stride, {5, 3, N, N});
  ASSERT_TRUE(planes) << planes.error();
  ASSERT_EQ(planes->size(), 3u * N * N);
  for (std::uint32_t row : {0u, 1u, 100u, N - 1})
    for (std::uint32_t column : {0u, 7u, 150u, N - 1}) {
      const std::uint8_t* p = image.pixel(5 + column, 3 + row);
      EXPECT_EQ(at(*planes, 0, row, column), p[2] / 255.0f);
      EXPECT_EQ(at(*planes, 1, row, column), p[1] / 255.0f);
      EXPECT_EQ(at(*planes, 2, row, column), p[0] / 255.0f);
    }
}

TEST_F(IdentityModel, TwiceTheWidthAveragesNeighbouringColumns) {
  test::TestImage image(2 * N, N);
  image.paint_photo(0, 0, image.width, image.height, 5);
  auto planes = run(identity, image, {0, 0, 2 * N, N});
  ASSERT_TRUE(planes) << planes.error();
  for (std::uint32_t column : {0u, 1u, 111u, N - 1}) {
    const std::uint8_t* left = image.pixel(2 * column, 9);
    const std::uint8_t* right = image.pixel(2 * column + 1, 9);
    EXPECT_NEAR(at(*planes, 0, 9, column), (left[2] + right[2]) / 2.0f / 255.0f, 1e-6f) << column;
  }
}

TEST_F(IdentityModel, OnePixelCropFillsTheWholeInput) {
  test::TestImage image(30, 20, 1, 2, 3);
  image.set(17, 11, 40, 80, 200);
  for (CropBox box : {CropBox{17, 11, 1, 1}, CropBox{17, 11, 0, 0}}) {  // an empty box counts as one pixel
    auto planes = run(identity, image, box);
    ASSERT_TRUE(planes) << planes.error();
    for (std::size_t i = 0; i < std::size_t{N} * N; i += 997) {
      EXPECT_EQ((*planes)[i], 200 / 255.0f);
      EXPECT_EQ((*planes)[N * N + i], 80 / 255.0f);
      EXPECT_EQ((*planes)[2 * N * N + i], 40 / 255.0f);
    }
  }
}

TEST_F(IdentityModel, CropOutsideTheBufferIsRefusedBeforeSampling) {
  test::TestImage image(64, 48);
  const std::size_t stride = 64 * 4;
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t stride;
    CropBox box;
  };
  const Case cases[] = {
      {"past the right edge of the last row", image.bytes.size(), stride, {60, 40, 5, 8}},
      {"below the last row", image.bytes.size(), stride, {0, 40, 10, 9}},
      {"stride wider than the buffer holds", image.bytes.size(), stride + 4, {0, 0, 64, 48}},
      {"short buffer (the last red byte missing)", image.bytes.size() - 2, stride, {0, 0, 64, 48}},
      {"offsets beyond 64 bits", image.bytes.size(), SIZE_MAX / 2, {0, 0, 1, 48}},
      {"empty box far outside", image.bytes.size(), stride, {4'000'000'000u, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto result = run_model(identity, image.bytes.data(), c.length, c.stride, c.box);
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find("lies outside the"), std::string::npos) << c.name << ": " << result.error();
  }
  EXPECT_TRUE(run_model(identity, image.bytes.data(), image.bytes.size(), stride, {0, 0, 64, 48}));
  // The last pixel's alpha byte is never read, so a buffer ending before it is enough.
  EXPECT_TRUE(run_model(identity, image.bytes.data(), image.bytes.size() - 1, stride, {0, 0, 64, 48}));
}

TEST(RunModel, OutputsAreFlattenedInOrderAndMustBeFloat) {
  test::TestImage image(8, 8);
  struct Case {
    const char* model;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"constant3.onnx", {0.25f, 0.5f, 0.75f}},
      {"constant4.onnx", {0.1f, 0.2f, 0.3f, 0.4f}},
      {"constant5.onnx", {0.9f, 0.05f, 0.6f, 0.7f, 0.8f}},
  };
  for (const auto& c : cases) {
    auto values = run(session_of(c.model, ModelSlot::freepik), image, {0, 0, 8, 8});
    ASSERT_TRUE(values) << c.model << ": " << values.error();
    EXPECT_EQ(*values, c.expected) << c.model;
  }
  // Four values make a freepik closer look but not a mobilenet one.
  for (ModelSlot slot : {ModelSlot::freepik, ModelSlot::mobilenet}) {
    auto values = run(session_of("constant4.onnx", slot), image, {0, 0, 8, 8});
    ASSERT_TRUE(values) << values.error();
    EXPECT_EQ(stage2_from_outputs(slot, *values).has_value(), slot == ModelSlot::freepik);
  }
  auto integers = run(session_of("int64_output.onnx", ModelSlot::marqo), image, {0, 0, 8, 8});
  ASSERT_FALSE(integers);
  EXPECT_EQ(integers.error(), "output out_0 is not a float tensor");
}

TEST(RunModel, RuntimeFailureComesBackAsItsText) {
  test::TestImage image(8, 8);
  auto result = run(session_of("fixed_size.onnx", ModelSlot::mobilenet), image, {0, 0, 8, 8});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("dimensions"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace wendloft
