#include "webhost/lib/http_exchange.hpp"

#include <gtest/gtest.h>

namespace wendloft::webhost {
namespace {

RequestHead head_of(std::string target, std::vector<std::pair<std::string, std::string>> headers) {
  return {"POST", std::move(target), std::move(headers)};
}

TEST(ParseRequestHeadTest, KeepsTheRawTargetAndHeaders) {
  const auto head = parse_request_head("GET /api/local/status? HTTP/1.1\r\nHost: 127.0.0.1:9\r\nX-Empty:\r\n"
                                       "Origin:  http://a  ");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "GET");
  EXPECT_EQ(head->target, "/api/local/status?");
  EXPECT_EQ(head->header("HOST"), "127.0.0.1:9");
  EXPECT_EQ(head->header("x-empty"), "");
  EXPECT_EQ(head->header("origin"), "http://a");
  EXPECT_EQ(head->header("cookie"), std::nullopt);
  EXPECT_EQ(parse_request_head("GET /%61pp.js HTTP/1.0")->target, "/%61pp.js");
}

TEST(ParseRequestHeadTest, RefusesMalformedHeads) {
  for (const char* head : {"", "GET / HTTP/2", "GET  / HTTP/1.1", "GET http://x/ HTTP/1.1", "GET / HTTP/1.1 x",
                           "G(T / HTTP/1.1", "GET /\x01 HTTP/1.1", "GET / HTTP/1.1\r\nno colon",
                           "GET / HTTP/1.1\r\n: no name", "GET / HTTP/1.1\r\nbad name: x", "GET /"}) {
    SCOPED_TRACE(head);
    EXPECT_FALSE(parse_request_head(head));
  }
}

TEST(RefuseForeignRequestTest, AdmitsOnlyItsOwnHostAndOrigin) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    const char* target;
    Headers headers;
    bool refused;
  } cases[] = {
      {"numeric host", "/", {{"Host", "127.0.0.1:8123"}}, false},
      {"named host", "/app.js", {{"host", "LocalHost:8123"}}, false},
      {"no host", "/", {}, true},
      {"rebound name", "/", {{"Host", "evil.test:8123"}}, true},
      {"other port", "/", {{"Host", "127.0.0.1:8124"}}, true},
      {"no port", "/", {{"Host", "127.0.0.1"}}, true},
      {"own origin", "/api/local/reset", {{"Host", "127.0.0.1:8123"}, {"Origin", "http://127.0.0.1:8123"}}, false},
      {"own named origin", "/api/x", {{"Host", "localhost:8123"}, {"Origin", "http://localhost:8123"}}, false},
      {"no origin", "/api/local/reset", {{"Host", "127.0.0.1:8123"}}, false},
      {"foreign origin", "/api/local/reset", {{"Host", "127.0.0.1:8123"}, {"Origin", "https://evil.test"}}, true},
      {"null origin", "/api/local/reset", {{"Host", "127.0.0.1:8123"}, {"Origin", "null"}}, true},
      {"other port origin", "/api", {{"Host", "127.0.0.1:8123"}, {"Origin", "http://127.0.0.1:1"}}, true},
      {"https origin", "/api/x", {{"Host", "127.0.0.1:8123"}, {"Origin", "https://127.0.0.1:8123"}}, true},
      {"open-logs from afar", "/api/local/open-logs", {{"Host", "127.0.0.1:8123"}, {"Origin", "http://x"}}, true},
      {"foreign origin on a file", "/app.js", {{"Host", "127.0.0.1:8123"}, {"Origin", "https://evil.test"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = refuse_foreign_request(head_of(c.target, c.headers), 8123);
    ASSERT_EQ(refusal.has_value(), c.refused);
    if (refusal) {
      EXPECT_EQ(refusal->status, 403);
      EXPECT_EQ(refusal->body, "forbidden");
      EXPECT_EQ(refusal->headers.size(), 3u);
    }
  }
}

TEST(FormatReplyTest, WritesHeadersInOrderAndNoBodyWhereHttpHasNone) {
  const auto ok = settings::build_web_response(200, "text/plain", "hello");
  EXPECT_EQ(format_reply(ok, false),
            "HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\ncache-control: no-store\r\n"
            "content-security-policy: " + std::string(settings::SETTINGS_CSP) +
                "\r\ncontent-length: 5\r\nconnection: close\r\n\r\nhello");
  EXPECT_TRUE(format_reply(ok, true).ends_with("content-length: 5\r\nconnection: close\r\n\r\n"));
  for (std::uint16_t status : {100, 101, 199, 204, 304}) {
    SCOPED_TRACE(status);
    const std::string reply = format_reply(settings::build_web_response(status, "application/json", "null"), false);
    EXPECT_TRUE(reply.ends_with("connection: close\r\n\r\n"));
    EXPECT_EQ(reply.find("content-length"), std::string::npos);
  }
  EXPECT_TRUE(format_reply(settings::build_web_response(999, "application/json", "{}"), false)
                  .starts_with("HTTP/1.1 999 Status\r\n"));
}

}  // namespace
}  // namespace wendloft::webhost
