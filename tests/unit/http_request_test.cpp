#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/http/request.hpp"
#include "support/fake_http.hpp"

namespace wendloft {
namespace {

using test::FakeHttp;
using test::FakeReply;

TEST(HttpRequest, SplitsTheUrlForTheTransport) {
  struct Case {
    const char* url;
    bool secure;
    const char* host;
    std::uint16_t port;
    const char* path;
  };
  for (const Case& c : {Case{"https://host", true, "host", 443, "/"},
                        Case{"https://host/v1/config?client=windows", true, "host", 443, "/v1/config?client=windows"},
                        Case{"http://[::1]/", false, "::1", 80, "/"}, Case{"http://[::1]:9000/", false, "::1", 9000, "/"},
                        Case{"https://host:+443/x", true, "host", 443, "/x"}}) {
    FakeHttp http;
    ASSERT_TRUE(http_request(http, "GET", c.url, std::nullopt, std::nullopt)) << c.url;
    ASSERT_EQ(http.exchanges.size(), 1u);
    const auto& sent = http.exchanges[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.secure, c.secure) << c.url;
    EXPECT_EQ(sent.host, c.host) << c.url;
    EXPECT_EQ(sent.port, c.port) << c.url;
    EXPECT_EQ(sent.path, c.path) << c.url;
    EXPECT_FALSE(sent.stream);
  }
}

TEST(HttpRequest, RefusedUrlsAndUnsafeTokensContactNothing) {
  struct Case {
    const char* url;
    std::optional<std::string_view> token;
  };
  for (const Case& c : {Case{"https://host:/x", std::nullopt}, Case{"https://host:99999/x", std::nullopt},
                        Case{"https://host:8a/x", std::nullopt}, Case{"http://203.0.113.5/", std::nullopt},
                        Case{"http://localhost#.evil.example/", std::nullopt}, Case{"ftp://localhost/", std::nullopt},
                        Case{"https://host/", "abc\r\nX-Evil: 1"}, Case{"https://host/", "abc\n"},
                        Case{"https://host/", std::string_view("a\0b", 3)}, Case{"https://host/", "tab\there"},
                        Case{"https://host/", "del\x7f"}}) {
    FakeHttp http;
    EXPECT_FALSE(http_request(http, "POST", c.url, c.token, "{}")) << c.url;
    EXPECT_FALSE(http_get_stream(http, c.url, c.token, [](std::string_view) { return true; })) << c.url;
    EXPECT_TRUE(http.exchanges.empty()) << c.url;
  }
}

TEST(HttpRequest, SendsExactlyTheRequestHeaderLines) {
  FakeHttp http;
  ASSERT_TRUE(http_request(http, "POST", "https://host/v1/sync", "tok-1", "{\"a\":1}"));
  ASSERT_TRUE(http_request(http, "GET", "https://host/v1/info", std::nullopt, std::nullopt));
  ASSERT_TRUE(http_request(http, "DELETE", "https://host/v1/account", "tok-2", std::nullopt));
  ASSERT_EQ(http.exchanges.size(), 3u);
  EXPECT_EQ(http.exchanges[0].headers, (std::vector<std::string>{"Accept: application/json",
                                                                 "Content-Type: application/json",
                                                                 "Authorization: Bearer tok-1"}));
  EXPECT_EQ(http.exchanges[0].body, "{\"a\":1}");
  EXPECT_EQ(http.exchanges[1].headers, (std::vector<std::string>{"Accept: application/json"}));
  EXPECT_FALSE(http.exchanges[1].body);
  EXPECT_EQ(http.exchanges[2].headers,
            (std::vector<std::string>{"Accept: application/json", "Authorization: Bearer tok-2"}));
  EXPECT_EQ(http.exchanges[2].method, "DELETE");
}

TEST(HttpRequest, CollectsTheWholeBodyUpToTwoMebibytes) {
  const std::string half(MAX_BODY_BYTES / 2, 'x');
  FakeHttp http;
  FakeReply exact = FakeReply::with(500);
  exact.chunks = {half, half};
  http.push(exact);
  auto reply = http_request(http, "GET", "https://host/", std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(reply->body.size(), MAX_BODY_BYTES);

  FakeReply over = FakeReply::with(200);
  over.chunks = {half, half, "y"};
  http.push(over);
  EXPECT_FALSE(http_request(http, "GET", "https://host/", std::nullopt, std::nullopt));

  http.push(FakeReply::failure());
  EXPECT_FALSE(http_request(http, "GET", "https://host/", std::nullopt, std::nullopt));
}

TEST(HttpRequest, StreamsOnlyWithTheStreamFlag) {
  FakeHttp http;
  http.push(FakeReply::with(404, "not here"));
  int calls = 0;
  auto status = http_get_stream(http, "https://host/v1/model/a.onnx", "tok", [&](std::string_view) {
    ++calls;
    return true;
  });
  EXPECT_EQ(status, 404);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(http.exchanges.size(), 1u);
  EXPECT_TRUE(http.exchanges[0].stream);
  EXPECT_EQ(http.exchanges[0].method, "GET");
  EXPECT_FALSE(http.exchanges[0].body);
}

}  // namespace
}  // namespace wendloft
