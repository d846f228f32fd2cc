#include <gtest/gtest.h>

#include "core/scoring/seen_cache.hpp"

namespace wendloft {
namespace {

const Stage1Result kLow{false, 0, 0, 0, 0.2f};
const Stage1Result kHigh{false, 0, 0, 0, 0.8f};
const Stage2Result kNone{};
const Stage2Result kCloser{true, 0.9f, 0.05f, 0.03f, 0.02f};

TEST(SeenCache, FindsWithinFourBitsAndStampsTheHit) {
  std::vector<SeenEntry> cache;
  const EffectiveSettings settings;
  seen_cache_update(cache, settings, 0xF0F0, kLow, kNone, true, 100);
  seen_cache_update(cache, settings, 0xFFFF'0000'0000'0000, kHigh, kNone, true, 100);
  EXPECT_EQ(seen_cache_find(cache, 0xF0F0 ^ 0b1111, 500), &cache[0]);  // 4 bits apart
  EXPECT_EQ(cache[0].last_seen, 500);
  EXPECT_EQ(cache[1].last_seen, 100);
  EXPECT_EQ(seen_cache_find(cache, 0xF0F0 ^ 0b11111, 600), nullptr);  // 5 bits apart
  EXPECT_EQ(cache[0].last_seen, 500);
}

TEST(SeenCache, SixtyFifthImageDropsTheOldest) {
  std::vector<SeenEntry> cache;
  const EffectiveSettings settings;
  std::uint64_t state = 6;
  for (std::int64_t i = 0; i < 65; ++i) {  // splitmix64: hashes about 32 bits apart
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    seen_cache_update(cache, settings, z ^ (z >> 31), kLow, kNone, true, i);
  }
  ASSERT_EQ(cache.size(), SEEN_CACHE_CAPACITY);
  EXPECT_EQ(cache.front().last_seen, 1);
  EXPECT_EQ(cache.back().last_seen, 64);
  EXPECT_FALSE(cache.back().marked);
}

TEST(SeenCache, WhichResultAnEntryKeeps) {
  const EffectiveSettings settings;
  struct Case {
    const char* name;
    SeenEntry stored;
    Stage1Result stage1;
    Stage2Result stage2;
    bool settled;
    bool replaced;
  };
  const Case cases[] = {
      {"waiting result never replaces a settled one", {7, 0, kLow, kNone, true, false}, kHigh, kCloser, false, false},
      {"settled result replaces a waiting one", {7, 0, kHigh, kCloser, false, false}, kLow, kNone, true, true},
      {"closer look replaces a first stage alone", {7, 0, kHigh, kNone, true, false}, kLow, kCloser, true, true},
      {"first stage alone never replaces a closer look", {7, 0, kLow, kCloser, true, false}, kHigh, kNone, true,
       false},
      {"a higher score replaces", {7, 0, kLow, kNone, true, false}, kHigh, kNone, true, true},
      {"an equal score replaces", {7, 0, kLow, kNone, true, false}, kLow, kNone, true, true},
      {"a lower score does not", {7, 0, kHigh, kNone, true, false}, kLow, kNone, true, false},
  };
  for (const auto& c : cases) {
    std::vector<SeenEntry> cache = {c.stored};
    cache[0].marked = true;
    seen_cache_update(cache, settings, 7 ^ 0b11, c.stage1, c.stage2, c.settled, 900);
    ASSERT_EQ(cache.size(), 1u) << c.name;
    const SeenEntry& entry = cache[0];
    EXPECT_EQ(entry.last_seen, 900) << c.name;
    EXPECT_EQ(entry.hash, 7u) << c.name << ": the stored hash stays";
    EXPECT_TRUE(entry.marked) << c.name;
    if (c.replaced) {
      EXPECT_EQ(entry.stage1, c.stage1) << c.name;
      EXPECT_EQ(entry.stage2, c.stage2) << c.name;
      EXPECT_EQ(entry.settled, c.settled) << c.name;
    } else {
      EXPECT_EQ(entry.stage1, c.stored.stage1) << c.name;
      EXPECT_EQ(entry.stage2, c.stored.stage2) << c.name;
      EXPECT_EQ(entry.settled, c.stored.settled) << c.name;
    }
  }
}

}  // namespace
}  // namespace wendloft
