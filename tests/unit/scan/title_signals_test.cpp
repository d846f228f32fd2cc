// The search query in a window title, and the title hash.
#include <gtest/gtest.h>

#include "core/crypto/siphash.hpp"
#include "core/scan/title_signals.hpp"

namespace wendloft {
namespace {

struct TitleCase {
  const char* name;
  const char* title;
  std::optional<std::string> query;
  const char* matched;
};

TEST(SplitSearchTitle, Cases) {
  const TitleCase cases[] = {
      {"google results in a browser", "cats - google search - google chrome", "cats", " - google search - google chrome"},
      {"nothing before the ending", " - bing", std::nullopt, " - bing"},
      {"an ending followed by a letter is no ending", "x - bingo", std::nullopt, "x - bingo"},
      {"an ending followed by an underscore is no ending", "x - bing_", std::nullopt, "x - bing_"},
      {"an ending followed by a letter outside ASCII is no ending", "x - bing\xc3\xa9", std::nullopt,
       "x - bing\xc3\xa9"},
      {"a later occurrence that stands as a word counts", "a - bingo b - bing", "a - bingo b", " - bing"},
      {"the earliest ending of all wins over the list order", "dogs - search - google search", "dogs",
       " - search - google search"},
      {"white space only before it", "   - ecosia", std::nullopt, "   - ecosia"},
      {"the query is trimmed", "  red  shoes   at duckduckgo", "red  shoes", " at duckduckgo"},
      {"no ending at all", "inbox (3) - mail", std::nullopt, "inbox (3) - mail"},
      {"an empty title", "", std::nullopt, ""},
  };
  for (const TitleCase& c : cases) {
    const TitleParts parts = split_search_title(c.title);
    EXPECT_EQ(parts.query, c.query) << c.name;
    EXPECT_EQ(parts.matched, c.matched) << c.name;
  }
}

TEST(TitleHash, EqualTitlesHashAlikeAndTheEndByteCounts) {
  EXPECT_EQ(title_hash("inbox - mail"), title_hash(std::string("inbox - mail")));
  EXPECT_NE(title_hash("inbox - mail"), title_hash("inbox - mail2"));
  EXPECT_NE(title_hash(""), 0u) << "the 0xff end byte is hashed too";
  EXPECT_EQ(title_hash("ab"), siphash13(SipKey{0, 0}, "ab\xff"));
}

}  // namespace
}  // namespace wendloft
