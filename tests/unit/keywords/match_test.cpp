#include <gtest/gtest.h>

#include "core/keywords/match.hpp"

namespace wendloft {
namespace {

TEST(MatchPattern, FollowsTheWordRules) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"new cards here", "card*", true},
      {"new cards here", "card", false},
      {"a card.", "card", true},
      {"card", "card", true},
      {"scard", "card", false},
      {"scards", "card*", false},
      {"_card", "card", false},
      {"card_", "card", false},
      {"card2", "card", false},
      {"écard", "card", false},
      {"cardé", "card", false},
      {"日card", "card", false},
      {"cardé", "card*", true},
      {"(card)", "card", true},
      {"scard card", "card", true},  // a later occurrence can match
      {"cards card", "card", true},
      {"hot  girls", "hot girl*", true},
      {"hot\u00a0\tgirl", "hot girl", true},
      {"hot\u3000girl", "hot girl", true},
      {"hotgirl", "hot girl", false},
      {"hot, girl", "hot girl", false},
      {"hot dog girl", "hot girl", false},
      {"shot girl", "hot girl", false},
      {"hot girls", "hot girl", false},
      {"hot hot girl", "hot girl", true},
      {"one two three", "one two three", true},
      {"one two  threes", "one two three*", true},
      {"card", "card**", true},
      {"", "card", false},
      {"card", "", false},
      {"card", "***", false},
      {"card", "  ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(match_pattern(c.text, c.pattern), c.matches) << c.text << " / " << c.pattern;
}

TEST(IsWordEnd, KnowsWordCharacters) {
  struct Case {
    const char* text;
    std::size_t position;
    bool end;
  };
  const Case cases[] = {
      {"ab", 2, true},  {"ab", 9, true},   {"a b", 1, true},   {"a-b", 1, true},  {"ab", 1, false},
      {"a_", 1, false}, {"a9", 1, false},  {"aé", 1, false},   {"a٣", 1, false},  {"a\xff", 1, true},
      {"a½", 1, false}, {"aⅫ", 1, false}, {"a\u0301", 1, true}, {"a日", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_word_end(c.text, c.position), c.end) << c.text << " @" << c.position;
}

TEST(SplitWords, SplitsAtUnicodeWhiteSpace) {
  EXPECT_EQ(split_words("  hot \t girl*\u3000now "), (std::vector<std::string_view>{"hot", "girl*", "now"}));
  EXPECT_TRUE(split_words(" \u00a0 ").empty());
}

const KeywordSets kSets{{"porn*", "sex video*"}, {"hot girl*", "adult dating"}, false};

TEST(MatchKeywords, FindsWordsInTheDomainByTheirListRules) {
  struct Case {
    const char* domain;
    std::optional<KeywordHit> hit;
  };
  const KeywordHit explicit_porn{"porn", true, true, false};
  const KeywordHit explicit_video{"sex video", true, true, false};
  const KeywordHit context_girl{"hot girl", false, true, false};
  const Case cases[] = {
      {"freeporn.example.com", explicit_porn},  // explicit: anywhere, inside a label too
      {"sexvideo.net", explicit_video},
      {"sex-video.net", explicit_video},
      {"my-sex-videos.org", explicit_video},
      {"sex--video.net", std::nullopt},
      {"sex_video.net", std::nullopt},
      {"hotgirls.example.com", context_girl},  // context: at the start of a label
      {"www.hot-girls.com", context_girl},
      {"best-hotgirl.com", context_girl},
      {"shotgirls.com", std::nullopt},
      {"hot_girls.com", std::nullopt},
      {"www.adultdating.com", KeywordHit{"adult dating", false, true, false}},
      {"www.example.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_keywords("", c.domain, std::nullopt, kSets), c.hit) << c.domain;
}

TEST(MatchKeywords, TakesTheFirstHitInItsOrder) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string_view> domain;
    std::optional<std::string_view> search;
    std::optional<KeywordHit> hit;
  };
  const Case cases[] = {
      {"context in the domain beats explicit in the search", "porn", "hotgirls.com", "porn",
       KeywordHit{"hot girl", false, true, false}},
      {"explicit in the search beats explicit in the text", "sex videos", std::nullopt, "porno",
       KeywordHit{"porn", true, false, true}},
      {"explicit in the text", "watch sex videos now", std::nullopt, std::nullopt,
       KeywordHit{"sex video", true, false, false}},
      {"explicit in the text beats context in the search", "sex video", std::nullopt, "hot girls",
       KeywordHit{"sex video", true, false, false}},
      {"context in the search", "nothing here", std::nullopt, "hot girls",
       KeywordHit{"hot girl", false, false, false}},
      {"context patterns go in list order, each in the text and then the search", "adult dating", std::nullopt,
       "hot girls", KeywordHit{"hot girl", false, false, false}},
      {"context in the text", "adult dating site", "www.example.com", std::nullopt,
       KeywordHit{"adult dating", false, false, false}},
      {"context in the search is not a whole word", "", std::nullopt, "hotgirls", std::nullopt},
      {"context in a domain's middle is not in the text", "", "mehotgirls.com", std::nullopt, std::nullopt},
      {"an empty domain is skipped", "porn", "", std::nullopt, KeywordHit{"porn", true, false, false}},
      {"nothing", "a quiet afternoon", "www.example.com", "weather", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_keywords(c.text, c.domain, c.search, kSets), c.hit) << c.name;
}

TEST(MatchKeywords, EmptySetsNeverHit) {
  EXPECT_FALSE(match_keywords("porn", "porn.com", "porn", KeywordSets{}));
}

}  // namespace
}  // namespace wendloft
