#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/keywords/builtin_lists.hpp"
#include "core/keywords/keyword_sets.hpp"
#include "core/keywords/match.hpp"

namespace wendloft {
namespace {

// Real places, shops and searches that the built-in lists must leave alone.
TEST(BuiltinKeywordLists, LeaveEverydayDomainsAndSearchesAlone) {
  struct Case {
    const char* text;
    const char* domain;
    const char* search;
  };
  const Case cases[] = {
      {"essex video productions", "www.essexvideoproductions.co.uk", "essex video productions"},
      {"sussex tapestry", "sussextapestry.org.uk", "west sussex tapestry exhibition"},
      {"middlesex and wessex", "www.middlesexhospital.org", "wessex water bill"},
      {"pornic", "www.ville-pornic.fr", "pornic beach"},
      {"pornichet plage", "pornichet.fr", "pornichet hotels"},
      {"happy endings bookshop", "happyendingsbookshop.com", "happy endings books"},
      {"pole dance fitness classes", "poledancefitness.co.uk", "pole dance fitness near me"},
      {"private showings", "privateshowings.com", "private showing cinema hire"},
      {"sugar baby bakery", "sugarbabybakery.com", "sugar baby cupcakes"},
      {"glory hole glass works", "gloryholeglassworks.com", "glory hole glassblowing"},
      {"hot mamas foods", "hotmamasfoods.com", "hot mamas hummus"},
      {"massage parlor opening hours", "www.massageparlorlondon.com", "massage parlor near me"},
      {"bubble butter body care", "bubblebutter.com", "hot chicken sandwich"},
      {"ford escort service history", "escortservicecentre.co.uk", "ford escort service manual"},
      {"milford town hall opening hours", "www.milfordschools.org", "milford ct weather"},
      {"press the big button to continue", "www.cambridge.org", "big buttons css"},
      {"hot water and a warm bath", "www.hotels.com", "strip lights for the club room"},
      {"analytics dashboard", "analytics.example.net", "essex county cricket"},
      {"super bowl xxxiv", "superbowlxxxiv.example.com", "sclerotic arteries"},
      {"experts exchange", "www.expertsexchange.com", "therapist finder"},
  };
  const KeywordSets builtin = build_keyword_sets(std::nullopt);
  for (const Case& c : cases) {
    EXPECT_EQ(match_keywords(c.text, c.domain, c.search, builtin), std::nullopt) << c.domain << " / " << c.search;
  }
  // The lists still do their job.
  EXPECT_TRUE(match_keywords("", "freepornvideos.example.com", std::nullopt, builtin));
  EXPECT_TRUE(match_keywords("", std::nullopt, "porno", builtin));
  EXPECT_TRUE(match_keywords("", "www.hot-girls.example", std::nullopt, builtin));
}

// The English word list that setup installs, lower-cased ASCII letters only.
std::vector<std::string> english_words() {
  std::ifstream file("/usr/share/dict/american-english");
  std::vector<std::string> words;
  for (std::string line; std::getline(file, line);) {
    std::string word;
    bool ascii = true;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
      if (c >= 'A' && c <= 'Z') word += static_cast<char>(c - 'A' + 'a');
      if (c >= 'a' && c <= 'z') word += c;
    }
    if (ascii && !word.empty()) words.push_back(word);
  }
  return words;
}

// Words that are themselves sexual, so an entry may sit inside them.
bool is_sexual(const std::string& word) { return word.starts_with("porn") || word.starts_with("striptease"); }

struct Entry {
  std::vector<std::string> words;
  std::string joined;  // the words run together, as a domain may write them
};

std::vector<Entry> entries(std::string_view block) {
  std::vector<Entry> out;
  for (const std::string& pattern : parse_keyword_list(block)) {
    Entry entry;
    for (std::string_view word : split_words(pattern)) {
      while (word.ends_with('*')) word.remove_suffix(1);
      entry.words.emplace_back(word);
      entry.joined += word;
    }
    out.push_back(entry);
  }
  return out;
}

TEST(BuiltinKeywordLists, StayClearOfOrdinaryEnglishWords) {
  const std::vector<std::string> words = english_words();
  ASSERT_GT(words.size(), 50'000u) << "the wamerican word list is missing: run scripts/setup.sh";
  ASSERT_TRUE(std::set<std::string>(words.begin(), words.end()).contains("sussex"));

  // An explicit entry counts anywhere in a domain: it must not sit inside an ordinary
  // word, and a phrase must not start with the end of one ("sex" of "essex").
  for (const Entry& entry : entries(BUILTIN_EXPLICIT_KEYWORDS)) {
    for (const std::string& word : words) {
      if (is_sexual(word)) continue;
      EXPECT_FALSE(word != entry.joined && word.find(entry.joined) != std::string::npos)
          << entry.joined << " sits inside " << word;
      if (entry.words.size() > 1) {
        EXPECT_FALSE(word != entry.words[0] && word.ends_with(entry.words[0]))
            << entry.joined << " starts with the end of " << word;
      }
    }
  }
  // An ambiguous entry counts at a domain label's start: it must not start an ordinary
  // compound ("hot bed" would take in "hotbed").
  for (const Entry& entry : entries(BUILTIN_AMBIGUOUS_KEYWORDS)) {
    for (const std::string& word : words) {
      if (is_sexual(word)) continue;
      EXPECT_FALSE(word.starts_with(entry.joined)) << entry.joined << " starts " << word;
    }
  }
}

}  // namespace
}  // namespace wendloft
