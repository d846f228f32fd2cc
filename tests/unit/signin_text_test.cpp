#include <gtest/gtest.h>

#include <string>

#include "core/crypto/digest.hpp"
#include "core/signin/text_routines.hpp"

namespace wendloft {
namespace {

TEST(QueryParam, ReadsTheFirstMatchingParameter) {
  struct Case {
    const char* address;
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"wendloft://auth", "code", std::nullopt},
      {"wendloft://auth?code=abc", "code", "abc"},
      {"wendloft://auth?code=first&code=second", "code", "first"},
      {"wendloft://auth?x=1&code=a+b", "code", "a b"},
      {"wendloft://auth?code=a%2Bb", "code", "a+b"},
      {"wendloft://auth?mycode=1&code=2", "code", "2"},
      {"wendloft://auth?mycode=1", "code", std::nullopt},
      {"wendloft://auth?code", "code", std::nullopt},
      {"wendloft://auth?code&code=x", "code", "x"},
      {"wendloft://auth?code=", "code", ""},
      {"wendloft://auth?Code=1", "code", std::nullopt},
      {"wendloft://auth?code=%zz%4", "code", "%zz%4"},
      {"wendloft://auth?code=100%", "code", "100%"},
      {"wendloft://auth?code=%41%62", "code", "Ab"},
      {"wendloft://auth?code=%C3%A9", "code", "\xC3\xA9"},
      {"wendloft://auth?code=%FF", "code", std::nullopt},
      {"wendloft://auth?code=a#frag", "code", "a#frag"},
      {"wendloft://auth?a=1?code=2", "code", std::nullopt},
      {"wendloft://auth?error=", "error", ""},
      {"wendloft://auth?c%6Fde=1", "code", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(query_param(c.address, c.name), c.expected) << c.address;
}

TEST(PercentEncode, EscapesEveryReservedByteInUpperCase) {
  EXPECT_EQ(percent_encode(""), "");
  EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode("My PC"), "My%20PC");
  EXPECT_EQ(percent_encode("a+b&c=d/e?"), "a%2Bb%26c%3Dd%2Fe%3F");
  EXPECT_EQ(percent_encode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(percent_encode(std::string_view("\0\x7f", 2)), "%00%7F");
}

TEST(Base64Url, UsesTheUrlSafeAlphabetWithoutPadding) {
  EXPECT_EQ(base64url_encode(""), "");
  EXPECT_EQ(base64url_encode("f"), "Zg");
  EXPECT_EQ(base64url_encode("fo"), "Zm8");
  EXPECT_EQ(base64url_encode("foo"), "Zm9v");
  EXPECT_EQ(base64url_encode("foob"), "Zm9vYg");
  EXPECT_EQ(base64url_encode("\xfb\xff\xfe"), "-__-");
  const std::string bytes(32, '\xff');
  const std::string encoded = base64url_encode(bytes);
  EXPECT_EQ(encoded.size(), 43u);
  EXPECT_EQ(encoded.find_first_of("=+/"), std::string::npos);
}

TEST(Hex, WritesTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(hex_lower(""), "");
  EXPECT_EQ(hex_lower(std::string_view("\x00\x0f\xa0\xff", 4)), "000fa0ff");
}

TEST(Sha256, MatchesKnownDigestsWholeAndInPieces) {
  EXPECT_EQ(digest_hex(sha256_digest("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest_hex(sha256_digest("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256Stream stream;
  stream.update("a");
  stream.update("");
  stream.update("bc");
  EXPECT_EQ(stream.finish(), sha256_digest("abc"));
  // The proof-key example of RFC 7636, appendix B.
  EXPECT_EQ(base64url_encode(std::string_view(reinterpret_cast<const char*>(
                                                  sha256_digest("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk").data()),
                                              32)),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(NormalizeServerUrl, GivesTheBaseUrlOrRefuses) {
  struct Case {
    const char* input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"example.com", "https://example.com"},
      {"  https://example.com/wendloft//  ", "https://example.com/wendloft"},
      {"\t\u00a0example.com\u3000", "https://example.com"},
      {"http://192.168.1.5:8080/", "http://192.168.1.5:8080"},
      {"http://localhost:3000", "http://localhost:3000"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"https://example.com:8443", "https://example.com:8443"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"https://", std::nullopt},
      {"https:////", std::nullopt},
      {"HTTPS://example.com", std::nullopt},
      {"ftp://example.com", std::nullopt},
      {"://example.com", std::nullopt},
      {"https://exa mple.com", std::nullopt},
      {"https://example.com/a\u00a0b", std::nullopt},
      {"http://example.com", std::nullopt},
      {"http://203.0.113.5", std::nullopt},
      {"https:///example.com", std::nullopt},
      {"https://example.com:99999", std::nullopt},
      {"http://localhost#.evil.example", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_server_url(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace wendloft
