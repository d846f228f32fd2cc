#include <gtest/gtest.h>

#include "core/update/version.hpp"

namespace wendloft {
namespace {

std::strong_ordering order(std::string_view a, std::string_view b) {
  return compare_versions(parse_version(a), parse_version(b));
}

const char* word(std::strong_ordering o) { return o < 0 ? "lower" : o > 0 ? "greater" : "equal"; }

TEST(VersionOrder, TableInBothOrders) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    std::strong_ordering expected;  // of a against b
  };
  const Case cases[] = {
      {"zero padding", "0.3.2", "0.3.2.0", std::strong_ordering::equal},
      {"longer zero padding", "0.3.2", "0.3.2.0.0", std::strong_ordering::equal},
      {"numbers by value", "0.3.10", "0.3.2", std::strong_ordering::greater},
      {"first number decides", "1", "0.9.9", std::strong_ordering::greater},
      {"an extra part is newer", "0.3.2.1", "0.3.2", std::strong_ordering::greater},
      {"release above its pre-release", "0.3.2-beta", "0.3.2", std::strong_ordering::less},
      {"numeric identifiers by value", "0.3.2-rc.2", "0.3.2-rc.10", std::strong_ordering::less},
      {"numeric below text", "0.3.2-rc.1", "0.3.2-rc.a", std::strong_ordering::less},
      {"more identifiers win", "0.3.2-alpha", "0.3.2-alpha.1", std::strong_ordering::less},
      {"text by bytes", "0.3.2-Beta", "0.3.2-beta", std::strong_ordering::less},
      {"a trailing dash is an empty pre-release", "0.3.2-", "0.3.2", std::strong_ordering::less},
      {"empty identifier is text", "0.3.2-", "0.3.2-1", std::strong_ordering::greater},
      {"a piece that is no number reads 0", "0.x.5", "0.0.5", std::strong_ordering::equal},
      {"21 digits read 0", "0.100000000000000000000", "0.0", std::strong_ordering::equal},
      {"largest 64-bit number", "0.18446744073709551615", "0.18446744073709551614", std::strong_ordering::greater},
      {"leading zeros do not count", "0.3.02", "0.3.2", std::strong_ordering::equal},
      {"only the first dash splits", "0.3.2-rc-1", "0.3.2-rc.1", std::strong_ordering::greater},
      {"oversized identifier compares as text", "0.3.2-99999999999999999999", "0.3.2-a",
       std::strong_ordering::less},
      {"oversized identifier above a number", "0.3.2-99999999999999999999", "0.3.2-5",
       std::strong_ordering::greater},
      {"equal pre-releases", "0.3.2-rc.1", "0.3.2.0-rc.1", std::strong_ordering::equal},
      {"empty text is 0", "", "0.0", std::strong_ordering::equal},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(word(order(c.a, c.b)), word(c.expected)) << c.name;
    EXPECT_STREQ(word(order(c.b, c.a)), word(0 <=> c.expected)) << c.name << " (reversed)";
  }
}

TEST(VersionOrder, ParsesNumbersAndPreRelease) {
  const auto version = parse_version("1..x-rc-1.2");
  EXPECT_EQ(version.numbers, (std::vector<std::uint64_t>{1, 0, 0}));
  EXPECT_EQ(version.pre, "rc-1.2");
  EXPECT_EQ(parse_version("0.3.2-").pre, "");
  EXPECT_FALSE(parse_version("0.3.2").pre);
  EXPECT_EQ(parse_version("-beta").numbers, (std::vector<std::uint64_t>{0}));
}

}  // namespace
}  // namespace wendloft
