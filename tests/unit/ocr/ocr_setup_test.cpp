#include "core/ocr/ocr_setup.hpp"

#include <gtest/gtest.h>

#include "support/fake_ocr_engine.hpp"

namespace wendloft {
namespace {

TEST(PrepareOcr, DescribesTheEngineAndItsLargestSide) {
  const OcrSetup none = prepare_ocr(nullptr);
  EXPECT_FALSE(none.engine);
  EXPECT_EQ(none.description, "unavailable (no OCR language installed)");
  EXPECT_EQ(none.max_dimension, 2'600u);

  auto engine = std::make_unique<test::FakeOcrEngine>();
  engine->max_dimension = 4'000u;
  const OcrSetup on = prepare_ocr(std::move(engine));
  EXPECT_TRUE(on.engine);
  EXPECT_EQ(on.description, "on (en-US)");
  EXPECT_EQ(on.max_dimension, 4'000u);

  auto quiet = std::make_unique<test::FakeOcrEngine>();
  quiet->max_dimension = std::unexpected(platform::OcrError{1, "no"});
  quiet->language_tag = std::unexpected(platform::OcrError{1, "no"});
  const OcrSetup unknown = prepare_ocr(std::move(quiet));
  EXPECT_EQ(unknown.description, "on ()");
  EXPECT_EQ(unknown.max_dimension, 2'600u);
}

TEST(OcrReadLevel, CoarsestLevelStillAbove1499ThenWithinTheEnginesSide) {
  struct Case {
    std::uint32_t longer;
    std::uint32_t levels;
    std::uint32_t max_dimension;
    std::uint32_t level;
  };
  const Case cases[] = {
      {3840, 4, 2600, 1},  // read at 1,920
      {2560, 4, 2600, 0},  // 1,280 would be too small: full size
      {1920, 3, 2600, 0},
      {1499, 2, 2600, 0},
      {2999, 4, 4000, 0},  // 1,499 is not above 1,499
      {3000, 4, 4000, 1},
      {7680, 5, 2600, 2},  // 1,920
      {3840, 4, 1000, 2},  // the engine's side pushes further: 960
      {3840, 2, 100, 1},   // no coarser level left
      {3840, 1, 2600, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ocr_read_level(c.longer, c.levels, c.max_dimension), c.level)
        << c.longer << " " << c.levels << " " << c.max_dimension;
  }
}

}  // namespace
}  // namespace wendloft
