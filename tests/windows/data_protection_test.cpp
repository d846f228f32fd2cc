#include <gtest/gtest.h>

#include "platform/data_protection.hpp"

namespace wendloft::platform {
namespace {

constexpr std::string_view kSecret = "device-token-0123456789";
constexpr std::string_view kEntropy = "twenty-ascii-chars!!";

TEST(WindowsDataProtection, ASealedSecretOpensWithTheSameEntropyAndShowsNothingOfIt) {
  auto sealed = system_data_protection().protect(kSecret, kEntropy);
  ASSERT_TRUE(sealed) << sealed.error().text;
  EXPECT_EQ(sealed->find(kSecret), std::string::npos);
  EXPECT_EQ(system_data_protection().unprotect(*sealed, kEntropy), std::string(kSecret));

  for (std::string_view plaintext : {std::string_view(), std::string_view("\0\xff", 2)}) {
    auto other = system_data_protection().protect(plaintext, "");
    ASSERT_TRUE(other) << plaintext.size() << ": " << other.error().text;
    EXPECT_EQ(system_data_protection().unprotect(*other, ""), std::string(plaintext));
  }
}

TEST(WindowsDataProtection, OtherEntropyOrDamagedBytesAreRefusedWithTheSystemsText) {
  const std::string sealed = system_data_protection().protect(kSecret, kEntropy).value();
  std::string flipped = sealed;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  struct Case {
    const char* name;
    std::string blob;
    std::string_view entropy;
  };
  const Case cases[] = {
      {"other entropy", sealed, "another-secret-text!"},
      {"no entropy", sealed, ""},
      {"one bit flipped", flipped, kEntropy},
      {"cut short", sealed.substr(0, sealed.size() - 8), kEntropy},
      {"not a blob", "junk", kEntropy},
  };
  for (const Case& c : cases) {
    auto opened = system_data_protection().unprotect(c.blob, c.entropy);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error().text.rfind("CryptUnprotectData: ", 0), 0u) << c.name << ": " << opened.error().text;
    EXPECT_EQ(opened.error().text.find(kSecret), std::string::npos) << c.name;
    EXPECT_FALSE(opened.error().key_refused) << c.name;
  }
}

}  // namespace
}  // namespace wendloft::platform
