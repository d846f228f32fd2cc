#include <gtest/gtest.h>

#include "core/scoring/region_log.hpp"

namespace wendloft {
namespace {

TEST(RegionLog, Texts) {
  const Stage1Result plain{false, 0, 0, 0, 0.426f};
  const Stage1Result with_cues{true, 0.125f, 0.5f, 0.875f, 0.3f};
  const Stage2Result closer{true, 0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(image_log_text(plain, std::nullopt, ModelSlot::freepik, false, 0), "image marqo=0.43");
  EXPECT_EQ(image_log_text(with_cues, closer, ModelSlot::mobilenet, true, 0.756),
            "image marqo=0.30 tessarn-vision=0.12/0.50/0.88 mobilenet=0.10/0.20/0.30/0.40 overruled=0.76");
  EXPECT_EQ(image_log_text(plain, Stage2Result{}, ModelSlot::freepik, false, 0), "image marqo=0.43");
  EXPECT_EQ(region_log_line(plain, closer, ModelSlot::freepik, false, 0, 0.3456f, RegionCue::tessarn_vision, 0.6),
            "region marqo=0.43 freepik=0.10/0.20/0.30/0.40 skin=0.35 cue=tessarn-vision score=0.60");
  EXPECT_EQ(region_log_line(plain, std::nullopt, ModelSlot::freepik, false, 0, 0, RegionCue::none, 0.36),
            "region marqo=0.43 skin=0.00 cue=none score=0.36");
}

TEST(RegionLog, FirstCharactersCountsScalarValues) {
  EXPECT_EQ(first_characters("abc", 120), "abc");
  EXPECT_EQ(first_characters("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(first_characters(std::string(130, 'x'), 120), std::string(120, 'x'));
  EXPECT_EQ(first_characters("", 3), "");
}

}  // namespace
}  // namespace wendloft
