#include <gtest/gtest.h>

#include <regex>

#include "core/keywords/builtin_lists.hpp"
#include "core/keywords/keyword_sets.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

using Words = std::vector<std::string>;

TEST(ParseKeywordList, KeepsTrimmedLowerCaseEntriesInOrder) {
  const std::string text =
      "# a comment\r\n"
      "\r\n"
      "  Hot Girl*  \r\n"
      "\t# an indented comment\r\n"
      "ÄPFEL\u00a0\r\n"
      "porn*\n"
      "porn*\r\n"
      "last line";
  EXPECT_EQ(parse_keyword_list(text), (Words{"hot girl*", "äpfel", "porn*", "porn*", "last line"}));
  EXPECT_TRUE(parse_keyword_list("").empty());
  EXPECT_TRUE(parse_keyword_list("\r\n# only\r\n \r\n").empty());
}

TEST(BuiltinKeywordLists, HoldTheirEntriesAsDescribedInTheirComments) {
  struct Case {
    std::string_view block;
    std::size_t entries;
    std::size_t single_words;
    std::size_t with_star;
  };
  const Case cases[] = {{BUILTIN_EXPLICIT_KEYWORDS, 14, 6, 8}, {BUILTIN_AMBIGUOUS_KEYWORDS, 39, 0, 32}};
  const std::regex word("[a-z]{3,11}");
  for (const Case& c : cases) {
    EXPECT_TRUE(c.block.starts_with("# "));
    EXPECT_TRUE(c.block.ends_with("\r\n"));
    const Words entries = parse_keyword_list(c.block);
    ASSERT_EQ(entries.size(), c.entries);
    std::size_t single = 0;
    std::size_t star = 0;
    for (const std::string& entry : entries) {
      std::string words = entry;
      if (words.ends_with('*')) {
        ++star;
        words.pop_back();
      }
      const auto space = words.find(' ');
      if (space == std::string::npos) {
        ++single;
        EXPECT_TRUE(std::regex_match(words, word)) << entry;
      } else {
        EXPECT_TRUE(std::regex_match(words.substr(0, space), word)) << entry;
        EXPECT_TRUE(std::regex_match(words.substr(space + 1), word)) << entry;
      }
    }
    EXPECT_EQ(single, c.single_words);
    EXPECT_EQ(star, c.with_star);
  }
}

TEST(BuildKeywordSets, TakesEachTuningListOrTheBuiltInOne) {
  const Words builtin_explicit = parse_keyword_list(BUILTIN_EXPLICIT_KEYWORDS);
  const Words builtin_context = parse_keyword_list(BUILTIN_AMBIGUOUS_KEYWORDS);
  struct Case {
    const char* name;
    std::optional<Keywords> keywords;
    KeywordSets expected;
  };
  const Case cases[] = {
      {"no keywords part", std::nullopt, {builtin_explicit, builtin_context, false}},
      {"an empty keywords part", Keywords{}, {builtin_explicit, builtin_context, false}},
      {"explicit list only", Keywords{Words{"abc"}, std::nullopt, std::nullopt}, {{"abc"}, builtin_context, false}},
      {"context list only", Keywords{std::nullopt, Words{"x y*"}, std::nullopt}, {builtin_explicit, {"x y*"}, false}},
      {"empty lists empty the sets", Keywords{Words{}, Words{}, std::nullopt}, {{}, {}, false}},
      {"needSupport false", Keywords{std::nullopt, std::nullopt, false}, {builtin_explicit, builtin_context, true}},
      {"needSupport true", Keywords{std::nullopt, std::nullopt, true}, {builtin_explicit, builtin_context, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(build_keyword_sets(c.keywords), c.expected) << c.name;
}

using LogKeywordSetsTest = test::DataFolderTest;

TEST_F(LogKeywordSetsTest, LogsOnlyAChange) {
  KeywordSets current{{"a", "b"}, {"c"}, false};
  EXPECT_FALSE(log_keyword_sets(current, KeywordSets{{"a", "b"}, {"c"}, false}));
  EXPECT_EQ(log_text().find("keywords"), std::string::npos);

  EXPECT_TRUE(log_keyword_sets(current, KeywordSets{{"b", "a"}, {"c"}, false}));  // order alone
  EXPECT_EQ(current.explicit_words, (Words{"b", "a"}));
  EXPECT_TRUE(log_keyword_sets(current, KeywordSets{{"b", "a"}, {"c"}, true}));
  EXPECT_TRUE(current.explicit_alone);
  EXPECT_TRUE(log_keyword_sets(current, KeywordSets{{"b", "a"}, {"c", "d", "e"}, true}));

  const std::string log = log_text();
  const auto count = [&](std::string_view line) {
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" keywords explicit=2 context=1\n"), 2u);
  EXPECT_EQ(count(" keywords explicit=2 context=3\n"), 1u);
}

}  // namespace
}  // namespace wendloft
