#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

using Pair = std::pair<std::optional<double>, std::optional<double>>;
constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ValidateLevel, ClearsOutOfRangeAndOutOfOrderCutOffs) {
  struct Case {
    Pair given;
    Pair main_kept;   // as the main pair (equal values kept)
    Pair other_kept;  // as any of the three other pairs (equal values cleared)
  };
  const Case cases[] = {
      {{0.9, 0.6}, {{}, {}}, {{}, {}}},
      {{0.6, 0.6}, {0.6, 0.6}, {{}, {}}},
      {{0.3, 0.3}, {0.3, 0.3}, {{}, {}}},
      {{1.2, 0.8}, {{}, 0.8}, {{}, 0.8}},
      {{-0.1, {}}, {{}, {}}, {{}, {}}},
      {{0.5, {}}, {0.5, {}}, {0.5, {}}},
      {{{}, 0.2}, {{}, 0.2}, {{}, 0.2}},
      {{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}},
      {{kNaN, 0.5}, {{}, 0.5}, {{}, 0.5}},
      {{0.9, 1.5}, {0.9, {}}, {0.9, {}}},
  };
  for (const auto& c : cases) {
    Level level;
    level.digest = c.given.first;
    level.urgent = c.given.second;
    level.suggestive_digest = c.given.first;
    level.suggestive_urgent = c.given.second;
    level.tessarn_vision_digest = c.given.first;
    level.tessarn_vision_urgent = c.given.second;
    level.tessarn_vision_revealing_digest = c.given.first;
    level.tessarn_vision_revealing_urgent = c.given.second;
    const Level valid = *validate_level(level);
    const std::string label = ::testing::PrintToString(c.given);
    EXPECT_EQ(Pair(valid.digest, valid.urgent), c.main_kept) << label;
    EXPECT_EQ(Pair(valid.suggestive_digest, valid.suggestive_urgent), c.other_kept) << label;
    EXPECT_EQ(Pair(valid.tessarn_vision_digest, valid.tessarn_vision_urgent), c.other_kept) << label;
    EXPECT_EQ(Pair(valid.tessarn_vision_revealing_digest, valid.tessarn_vision_revealing_urgent), c.other_kept)
        << label;
  }
}

TEST(ValidateLevel, PairsAreIndependentAndUnsetStaysUnset) {
  EXPECT_FALSE(validate_level(std::nullopt));
  Level level;
  level.digest = 0.9;
  level.urgent = 0.6;
  level.suggestive_digest = 0.2;
  level.suggestive_urgent = 0.35;
  const Level valid = *validate_level(level);
  EXPECT_FALSE(valid.digest);
  EXPECT_FALSE(valid.urgent);
  EXPECT_EQ(valid.suggestive_digest, 0.2);
  EXPECT_EQ(valid.suggestive_urgent, 0.35);
}

TEST(CleanKeywords, TrimsLowerCasesAndFilters) {
  const std::string forty(40, 'a');
  const std::string forty_one(41, 'b');
  // Forty scalars of two bytes each: the limit counts characters, not bytes.
  std::string forty_wide;
  for (int i = 0; i < 40; ++i) forty_wide += "\xC3\xA9";
  const std::vector<std::string> given{
      "  Porn  ", "", "   ", "#comment", "  #also", forty, forty_one, "\xC3\x84rger", "\xE2\x80\x83NBSP\xC2\xA0",
      forty_wide, "a # b", "porn",
  };
  const std::vector<std::string> expected{
      "porn", forty, "\xC3\xA4rger", "nbsp", forty_wide, "a # b", "porn",
  };
  EXPECT_EQ(clean_keywords(given), expected);
  EXPECT_FALSE(clean_keywords(std::nullopt));
  EXPECT_EQ(clean_keywords(std::vector<std::string>{}), std::vector<std::string>{});
}

TEST(CleanKeywords, KeepsTheFirstTwoHundredSurvivors) {
  std::vector<std::string> given{"", "#skip"};
  for (int i = 0; i < 250; ++i) given.push_back(fmt::format("W{}", i));
  const auto cleaned = *clean_keywords(given);
  ASSERT_EQ(cleaned.size(), 200u);
  EXPECT_EQ(cleaned.front(), "w0");
  EXPECT_EQ(cleaned.back(), "w199");
}

}  // namespace
}  // namespace wendloft
