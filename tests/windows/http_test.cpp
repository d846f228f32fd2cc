// The WinHTTP transport through the product's request routine, against
// scripted servers on loopback sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "core/http/request.hpp"
#include "core/version.hpp"
#include "scripted_http_server.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

class WindowsHttpTest : public ::testing::Test {
 protected:
  std::string url(const std::string& path) const { return server_.base_url() + path; }

  test::SeenRequest last_request() {
    auto seen = server_.requests();
    if (seen.empty()) {
      ADD_FAILURE() << "no request reached the server";
      return {};
    }
    return seen.back();
  }

  static std::vector<std::string> header_names(const test::SeenRequest& request) {
    std::vector<std::string> names;
    for (const auto& line : request.header_lines) {
      std::string name = line.substr(0, line.find(':'));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScriptedHttpServer server_;
  std::unique_ptr<HttpTransport> http_ = platform::open_http_transport(
      {USER_AGENT, std::chrono::milliseconds(4'000), std::chrono::seconds(1)});
};

TEST_F(WindowsHttpTest, SendsTheCallersHeadersAndBody) {
  ASSERT_TRUE(http_);
  auto plain = http_request(*http_, "GET", url("/v1/info"), std::nullopt, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
  EXPECT_EQ(plain->body, "{}");
  auto seen = last_request();
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("User-Agent"), USER_AGENT);
  for (const char* absent : {"Authorization", "Content-Type", "Content-Length", "Expect"})
    EXPECT_FALSE(seen.has_header(absent)) << absent;
  // The lines asked for and what HTTP/1.1 itself needs; WinHTTP may ask to keep the connection.
  auto names = header_names(seen);
  std::erase(names, "connection");
  EXPECT_EQ(names, (std::vector<std::string>{"accept", "host", "user-agent"}));

  const std::string body = R"({"source":")" + std::string(40'000, 'a') + R"(","state":"on"})";
  ASSERT_TRUE(http_request(*http_, "POST", url("/v1/monitoring"), "tok-123", body));
  auto posted = last_request();
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.header("Content-Type"), "application/json");
  EXPECT_EQ(posted.header("Authorization"), "Bearer tok-123");
  EXPECT_EQ(posted.header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(posted.body, body);

  ASSERT_TRUE(http_request(*http_, "POST", url("/v1/reports/send-now"), "tok", std::nullopt));
  auto bodiless = last_request();
  EXPECT_FALSE(bodiless.has_header("Content-Type"));
  EXPECT_EQ(bodiless.header("Content-Length"), "0");
  EXPECT_TRUE(bodiless.body.empty());
}

TEST_F(WindowsHttpTest, SendsEachMethodAndTargetAsGiven) {
  ASSERT_TRUE(http_);
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    ASSERT_TRUE(http_request(*http_, method, url("/v1/test-mode?x=1&y=%20"), "tok", R"({"a":1})")) << method;
    auto seen = last_request();
    EXPECT_EQ(seen.method, method);
    EXPECT_EQ(seen.target, "/v1/test-mode?x=1&y=%20");
    EXPECT_EQ(seen.body, R"({"a":1})") << method;
  }
}

TEST_F(WindowsHttpTest, ReportsStatusesAsTheyCome) {
  ASSERT_TRUE(http_);
  server_.script("/moved", ScriptedReply::status(302, "", {"Location: " + url("/elsewhere")}));
  server_.script("/refused", ScriptedReply::status(401, R"({"error":"unauthorized"})",
                                                   {"WWW-Authenticate: Negotiate", "WWW-Authenticate: NTLM"}));
  server_.script("/failed", ScriptedReply::status(500, R"({"error":"boom"})"));
  struct Case {
    const char* path;
    std::uint16_t status;
    const char* body;
  };
  for (const Case& c : {Case{"/moved", 302, ""}, Case{"/refused", 401, R"({"error":"unauthorized"})"},
                        Case{"/failed", 500, R"({"error":"boom"})"}}) {
    auto reply = http_request(*http_, "GET", url(c.path), "tok", std::nullopt);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->status, c.status) << c.path;
    EXPECT_EQ(reply->body, c.body) << c.path;
  }
  // Neither the redirect nor the challenge was followed by another request.
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(WindowsHttpTest, HoldsAtMostTwoMebibytesOfBody) {
  ASSERT_TRUE(http_);
  server_.script("/exact", ScriptedReply::status(200, std::string(MAX_BODY_BYTES, 'x')));
  server_.script("/over", ScriptedReply::status(500, std::string(MAX_BODY_BYTES + 1, 'x')));
  auto exact = http_request(*http_, "GET", url("/exact"), std::nullopt, std::nullopt);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->body.size(), MAX_BODY_BYTES);
  EXPECT_FALSE(http_request(*http_, "GET", url("/over"), std::nullopt, std::nullopt));
}

TEST_F(WindowsHttpTest, StreamsSuccessBodiesInChunksOfAtMost64KiB) {
  ASSERT_TRUE(http_);
  constexpr std::size_t kBytes = 3 * 1024 * 1024 + 17;
  server_.script("/big", ScriptedReply::status(200, std::string(kBytes, 'm')));
  std::size_t total = 0;
  std::size_t largest = 0;
  std::size_t calls = 0;
  auto status = http_get_stream(*http_, url("/big"), "tok", [&](std::string_view chunk) {
    ++calls;
    total += chunk.size();
    largest = std::max(largest, chunk.size());
    return !chunk.empty();
  });
  EXPECT_EQ(status, 200);
  EXPECT_EQ(total, kBytes);
  EXPECT_LE(largest, platform::MAX_SINK_CHUNK_BYTES);
  EXPECT_GT(calls, 1u);

  int stopped_calls = 0;
  EXPECT_FALSE(http_get_stream(*http_, url("/big"), std::nullopt, [&](std::string_view) { return ++stopped_calls < 2; }));
  EXPECT_EQ(stopped_calls, 2);
}

TEST_F(WindowsHttpTest, StreamReadsNoBodyOfOtherStatusesNorAnEmptyOne) {
  ASSERT_TRUE(http_);
  server_.script("/missing", ScriptedReply::status(404, R"({"error":"not_found"})"));
  server_.script("/empty", ScriptedReply::status(200));
  // A body that never comes is not waited for.
  auto held = ScriptedReply{"HTTP/1.1 503 Busy\r\nContent-Length: 100000\r\n\r\nxx"};
  held.hold_after = 20s;
  server_.script("/held", held);
  for (const auto& [path, expected] : {std::pair{"/missing", 404}, std::pair{"/empty", 200}, std::pair{"/held", 503}}) {
    int calls = 0;
    const auto started = std::chrono::steady_clock::now();
    auto status = http_get_stream(*http_, url(path), std::nullopt, [&](std::string_view) {
      ++calls;
      return true;
    });
    EXPECT_EQ(status, expected) << path;
    EXPECT_EQ(calls, 0) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << path;
  }
}

TEST_F(WindowsHttpTest, BrokenRepliesAndAbsentServersFail) {
  ASSERT_TRUE(http_);
  server_.script("/closed", ScriptedReply{""});
  server_.script("/truncated", ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(30'000, 't')});
  server_.script("/garbage", ScriptedReply{"this is no HTTP at all\r\n\r\n"});
  for (const char* path : {"/closed", "/truncated", "/garbage"}) {
    EXPECT_FALSE(http_request(*http_, "GET", url(path), std::nullopt, std::nullopt)) << path;
    EXPECT_FALSE(http_get_stream(*http_, url(path), std::nullopt, [](std::string_view) { return true; })) << path;
  }
  std::string gone;
  {
    test::ScriptedHttpServer brief;
    gone = brief.base_url() + "/v1/info";
  }
  EXPECT_FALSE(http_request(*http_, "GET", gone, std::nullopt, std::nullopt));
}

// Windows reports a time-out as 12002 and Wine as 10060; either is no reply.
TEST_F(WindowsHttpTest, AServerThatStallsFailsAfterTheStallTimeOut) {
  ASSERT_TRUE(http_);
  const auto hang = 20s;
  auto silent = ScriptedReply::status(200, "{}");
  silent.before = hang;
  server_.script("/silent", silent);
  auto stalls = ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nxxxx"};
  stalls.hold_after = hang;
  server_.script("/stalls", stalls);
  for (const char* path : {"/silent", "/stalls"}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(http_request(*http_, "GET", url(path), std::nullopt, std::nullopt)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, hang / 2) << path;
  }
}

TEST_F(WindowsHttpTest, HttpsToAPlainServerFails) {
  ASSERT_TRUE(http_);
  const std::string https = "https://127.0.0.1:" + std::to_string(server_.port()) + "/v1/info";
  EXPECT_FALSE(http_request(*http_, "GET", https, std::nullopt, std::nullopt));
}

TEST_F(WindowsHttpTest, AClosedSessionSendsNothing) {
  ASSERT_TRUE(http_);
  http_->close_http_session();
  EXPECT_FALSE(http_request(*http_, "GET", url("/v1/info"), std::nullopt, std::nullopt));
  EXPECT_TRUE(server_.requests().empty());
}

TEST(WindowsHttpIpv6, ReachesTheIpv6Loopback) {
  test::ScriptedHttpServer server("::1");
  server.script("/v1/info", ScriptedReply::status(200, R"({"name":"six"})"));
  auto http = open_http_session();
  ASSERT_TRUE(http);
  auto reply = http_request(*http, "GET", server.base_url() + "/v1/info", std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, R"({"name":"six"})");
}

}  // namespace
}  // namespace wendloft
