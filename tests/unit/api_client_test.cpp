#include <gtest/gtest.h>

#include <string>

#include "core/api/api_client.hpp"
#include "core/api/monitoring.hpp"
#include "core/state/state.hpp"
#include "support/fake_http.hpp"

namespace wendloft {
namespace {

using test::FakeHttp;
using test::FakeReply;

TEST(JoinUrl, JoinsWithExactlyOneSlash) {
  EXPECT_EQ(join_url("https://s.example", "v1/sync"), "https://s.example/v1/sync");
  EXPECT_EQ(join_url("https://s.example///", "///v1/sync"), "https://s.example/v1/sync");
  EXPECT_EQ(join_url("https://s.example/base/", "v1/model?slot=win-marqo"), "https://s.example/base/v1/model?slot=win-marqo");
  EXPECT_EQ(join_url("", ""), "/");
}

struct MappingCase {
  const char* name;
  FakeReply reply;
  std::expected<std::string, RequestError> expected;
};

TEST(ApiRequest, MapsRepliesToBodiesAndErrors) {
  using E = RequestError;
  const MappingCase cases[] = {
      {"200 body", FakeReply::with(200, "{\"ok\":1}"), std::string("{\"ok\":1}")},
      {"204 empty", FakeReply::with(204), std::string()},
      {"401 without body", FakeReply::with(401), std::unexpected(E::unauthorized())},
      {"401 with error body", FakeReply::with(401, R"({"error":"expired"})"), std::unexpected(E::unauthorized())},
      {"500 error and more", FakeReply::with(500, R"({"error":"down","detail":1})"),
       std::unexpected(E::http(500, "down"))},
      {"500 empty", FakeReply::with(500), std::unexpected(E::http(500, std::nullopt))},
      {"500 array form", FakeReply::with(500, R"(["down"])"), std::unexpected(E::http(500, "down"))},
      {"500 html", FakeReply::with(500, "<html>oops</html>"), std::unexpected(E::http(500, std::nullopt))},
      {"400 error not text", FakeReply::with(400, R"({"error":7})"), std::unexpected(E::http(400, std::nullopt))},
      {"400 error twice", FakeReply::with(400, R"({"error":"a","error":"b"})"),
       std::unexpected(E::http(400, std::nullopt))},
      {"409 trailing text", FakeReply::with(409, R"({"error":"x"} x)"), std::unexpected(E::http(409, std::nullopt))},
      {"302 not followed", FakeReply::with(302), std::unexpected(E::http(302, std::nullopt))},
      {"no reply", FakeReply::failure(), std::unexpected(E::transport())},
  };
  for (const auto& c : cases) {
    FakeHttp http;
    http.push(c.reply);
    ApiSession session{"https://s.example/", http, "tok"};
    EXPECT_EQ(api_request(session, "GET", "v1/info", std::nullopt), c.expected) << c.name;
  }
}

TEST(ApiRequest, SendsTokenAndBodyToTheJoinedUrl) {
  FakeHttp http;
  ApiSession with_token{"https://s.example:8443/", http, "tok-9"};
  ASSERT_TRUE(api_request(with_token, "POST", "v1/sync", "{}"));
  ApiSession without_token{"https://s.example:8443", http, std::nullopt};
  ASSERT_TRUE(api_request(without_token, "GET", "v1/info", std::nullopt));
  ASSERT_TRUE(api_request(api_session(SessionSnapshot{"https://other.example", "snap"}, http), "GET", "v1/settings",
                          std::nullopt));
  ASSERT_EQ(http.exchanges.size(), 3u);
  EXPECT_EQ(http.exchanges[2].host, "other.example");
  EXPECT_EQ(http.exchanges[2].headers.back(), "Authorization: Bearer snap");
  EXPECT_EQ(http.exchanges[0].path, "/v1/sync");
  EXPECT_EQ(http.exchanges[0].port, 8443);
  EXPECT_EQ(http.exchanges[0].body, "{}");
  EXPECT_EQ(http.exchanges[0].headers.back(), "Authorization: Bearer tok-9");
  EXPECT_EQ(http.exchanges[1].headers, std::vector<std::string>{"Accept: application/json"});
}

TEST(RequestErrorText, NamesTheVariantAndItsFields) {
  EXPECT_EQ(to_text(RequestError::unauthorized()), "Unauthorized");
  EXPECT_EQ(to_text(RequestError::transport()), "Transport");
  EXPECT_EQ(to_text(RequestError::http(404, std::nullopt)), "Http { status: 404, code: None }");
  EXPECT_EQ(to_text(RequestError::http(500, "down")), "Http { status: 500, code: Some(\"down\") }");
  EXPECT_EQ(to_text(RequestError::http(400, "a\"b\\c\nd\x01")),
            "Http { status: 400, code: Some(\"a\\\"b\\\\c\\nd\\u{1}\") }");
  // C1 controls (here U+0085 and U+009B) are controls too; other characters stay as they are.
  EXPECT_EQ(to_text(RequestError::http(400, "\u0085x\u009b\u00e9\x7f")),
            "Http { status: 400, code: Some(\"\\u{85}x\\u{9b}\u00e9\\u{7f}\") }");
  // The line and paragraph separators too, as in log lines; bytes that are not UTF-8 show as U+FFFD.
  EXPECT_EQ(to_text(RequestError::http(400, "a\u2028b\u2029\xff")),
            "Http { status: 400, code: Some(\"a\\u{2028}b\\u{2029}\\u{fffd}\") }");
}

TEST(PostMonitoring, SendsTheNoticeAndReadsEmailed) {
  struct Case {
    const char* name;
    FakeReply reply;
    std::expected<bool, RequestError> expected;
  };
  const Case cases[] = {
      {"true", FakeReply::with(200, R"({"emailed": true})"), true},
      {"false with extra", FakeReply::with(200, R"({"emailed": false, "x": 1})"), false},
      {"array form", FakeReply::with(200, R"([true])"), true},
      {"204 empty", FakeReply::with(204), std::unexpected(RequestError::transport())},
      {"text", FakeReply::with(200, R"({"emailed": "yes"})"), std::unexpected(RequestError::transport())},
      {"null", FakeReply::with(200, R"({"emailed": null})"), std::unexpected(RequestError::transport())},
      {"missing", FakeReply::with(200, R"({})"), std::unexpected(RequestError::transport())},
      {"error passes", FakeReply::with(503, R"({"error":"busy"})"), std::unexpected(RequestError::http(503, "busy"))},
      {"401 passes", FakeReply::with(401), std::unexpected(RequestError::unauthorized())},
  };
  for (const auto& c : cases) {
    FakeHttp http;
    http.push(c.reply);
    ApiSession session{"https://s.example", http, "tok"};
    EXPECT_EQ(post_monitoring(session, "screen", "off"), c.expected) << c.name;
    ASSERT_EQ(http.exchanges.size(), 1u);
    EXPECT_EQ(http.exchanges[0].method, "POST");
    EXPECT_EQ(http.exchanges[0].path, "/v1/monitoring");
    EXPECT_EQ(http.exchanges[0].body, R"({"source":"screen","state":"off"})");
  }
}

}  // namespace
}  // namespace wendloft
