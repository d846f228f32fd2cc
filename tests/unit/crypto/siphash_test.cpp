// SipHash against the reference vectors of its authors' paper.
#include <gtest/gtest.h>

#include <string>

#include "core/crypto/siphash.hpp"

namespace wendloft {
namespace {

std::string counting_bytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(SipHash, MatchesTheReferenceVectors) {
  const SipKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};  // bytes 00 ... 0f
  EXPECT_EQ(siphash(2, 4, key, counting_bytes(15)), 0xa129ca6149be45e5ull);  // the paper's worked example
  EXPECT_EQ(siphash(2, 4, key, ""), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(siphash(2, 4, key, counting_bytes(8)), 0x93f5f5799a932462ull);  // one whole word, an empty last block
}

TEST(SipHash, OneThreeDiffersFromTwoFourAndDependsOnEveryByte) {
  const SipKey zero{0, 0};
  const std::string title = "cats - google search\xff";
  EXPECT_NE(siphash13(zero, title), siphash(2, 4, zero, title));
  EXPECT_EQ(siphash13(zero, title), siphash13(zero, std::string(title)));
  std::string changed = title;
  changed[3] = 'x';
  EXPECT_NE(siphash13(zero, changed), siphash13(zero, title));
  EXPECT_NE(siphash13(zero, title.substr(0, 8)), siphash13(zero, title.substr(0, 9)));
}

}  // namespace
}  // namespace wendloft
