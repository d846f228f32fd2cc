#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/http/url.hpp"

namespace wendloft {
namespace {

struct PolicyCase {
  const char* url;
  bool allowed;
};
void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.url; }

class UrlPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(UrlPolicy, JudgesTheHostThatIsConnectedTo) {
  EXPECT_EQ(is_allowed_url(GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlPolicy,
    ::testing::Values(
        // local and private hosts over plain http
        PolicyCase{"http://localhost:8080/x", true}, PolicyCase{"http://LOCALHOST/", true},
        PolicyCase{"http://localhost", true}, PolicyCase{"http://10.1.2.3/", true},
        PolicyCase{"http://127.0.0.1:9/", true}, PolicyCase{"http://100.64.0.1/", true},
        PolicyCase{"http://100.127.0.1/", true}, PolicyCase{"http://172.16.0.1/", true},
        PolicyCase{"http://172.31.255.255/", true}, PolicyCase{"http://192.168.0.1:3000/", true},
        PolicyCase{"http://[::1]:8080/", true}, PolicyCase{"http://[::1]/", true},
        PolicyCase{"http://[0:0:0:0:0:0:0:1]/", true}, PolicyCase{"http://[fd12:3456::1]/", true},
        PolicyCase{"http://[fc00::]/", true},
        // public, link-local and neighbouring ranges
        PolicyCase{"http://100.128.0.1/", false}, PolicyCase{"http://100.63.255.255/", false},
        PolicyCase{"http://172.32.0.1/", false}, PolicyCase{"http://172.15.0.1/", false},
        PolicyCase{"http://169.254.1.1/", false}, PolicyCase{"http://203.0.113.5/", false},
        PolicyCase{"http://192.169.0.1/", false}, PolicyCase{"http://example.com/", false},
        PolicyCase{"http://[fe80::1]/", false}, PolicyCase{"http://[::ffff:127.0.0.1]/", false},
        PolicyCase{"http://[::2]/", false},
        // schemes
        PolicyCase{"ftp://localhost/", false}, PolicyCase{"HTTP://localhost/", false},
        PolicyCase{"Https://example.com/", false}, PolicyCase{"https://example.com/", true},
        PolicyCase{"https://203.0.113.5:8443/x?y=1", true}, PolicyCase{"https://example.com", true},
        PolicyCase{"http://", false}, PolicyCase{"https:", false},
        // authorities that are not a plain host and port
        PolicyCase{"http://user@localhost/", false}, PolicyCase{"http://localhost@evil.example/", false},
        PolicyCase{"http://localhost#.evil.example/", false}, PolicyCase{"http://localhost?.evil.example/", false},
        PolicyCase{"http://localhost\\.evil.example/", false}, PolicyCase{"http://local host/", false},
        PolicyCase{"http://localhost\r\n/", false}, PolicyCase{"https://user@example.com/", false},
        PolicyCase{"http://localhost:80x/", false}, PolicyCase{"http://[::1/", false},
        PolicyCase{"http://[::1]x/", false}, PolicyCase{"http://:80/", false},
        // dotted IPv4 only in its plain form
        PolicyCase{"http://127.1/", false}, PolicyCase{"http://0127.0.0.1/", false},
        PolicyCase{"http://010.0.0.1/", false}, PolicyCase{"http://0x7f.0.0.1/", false},
        PolicyCase{"http://2130706433/", false}, PolicyCase{"http://127.0.0.256/", false},
        PolicyCase{"http://127.0.0.1.5/", false}, PolicyCase{"http://1000.0.0.1/", false},
        PolicyCase{"http://10.0.0.0/", true}));

// Successful splits are checked through the transport (http_request_test).
TEST(UrlSplit, RefusesBadPortsAndBrackets) {
  for (const char* url : {"https://host:/x", "https://host:99999/x", "https://host:8a/x", "https://host:+/x",
                          "https://host:-1/x", "https://host:65536/x", "https://[::1]:/x", "https://[::1]junk/",
                          "https://[not-an-address]/", "https://a:b:c/", "https://host/a b",
                          "https://host/x\r\nX-Evil: 1", "https://host/\x7f", "https://host/\t"}) {
    EXPECT_FALSE(split_url(url)) << url;
  }
}

TEST(UrlPort, ReadsDecimalWithinSixteenBits) {
  EXPECT_EQ(parse_port("0"), 0);
  EXPECT_EQ(parse_port("+8080"), 8080);
  EXPECT_EQ(parse_port("00080"), 80);
  EXPECT_EQ(parse_port("65535"), 65535);
  for (const char* text : {"", "+", "++1", "65536", "1 ", " 1", "0x50", "99999999999999999999"}) {
    EXPECT_FALSE(parse_port(text)) << text;
  }
}

}  // namespace
}  // namespace wendloft
