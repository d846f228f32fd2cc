// The real transport against the local server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "core/http/request.hpp"
#include "core/version.hpp"
#include "support/local_server.hpp"

namespace wendloft {
namespace {

using devserver::Fault;
using namespace std::chrono_literals;

class HttpTransportTest : public test::LocalServerTest {
 protected:
  devserver::RecordedRequest last_request() {
    auto requests = server_->requests();
    if (requests.empty()) {
      ADD_FAILURE() << "no request reached the server";
      return {};
    }
    return requests.back();
  }

  // The names of the headers a request carried, in lower case and sorted.
  static std::vector<std::string> header_names(const devserver::RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(lower);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HttpTransportTest, SendsOnlyTheHeadersItShould) {
  auto reply = http_request(*http_, "GET", url("/v1/info"), std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  auto plain = last_request();
  EXPECT_EQ(plain.header("Accept"), "application/json");
  EXPECT_EQ(plain.header("User-Agent"), USER_AGENT);
  for (const char* absent : {"Authorization", "Content-Type", "Expect"}) EXPECT_FALSE(plain.has_header(absent)) << absent;
  // Nothing else of the transport's own: the lines asked for, and what HTTP/1.1
  // itself needs (WinHTTP always names its keep-alive connection).
#ifdef _WIN32
  EXPECT_EQ(header_names(plain), (std::vector<std::string>{"accept", "connection", "host", "user-agent"}));
#else
  EXPECT_EQ(header_names(plain), (std::vector<std::string>{"accept", "host", "user-agent"}));
#endif

  // A body large enough that curl would ask "Expect: 100-continue" on its own.
  const std::string body = R"({"source":")" + std::string(4000, 'a') + R"(","state":"on"})";
  ASSERT_TRUE(http_request(*http_, "POST", url("/v1/monitoring"), "tok-123", body));
  auto posted = last_request();
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.header("Content-Type"), "application/json");
  EXPECT_EQ(posted.header("Authorization"), "Bearer tok-123");
  EXPECT_EQ(posted.header("Accept"), "application/json");
  EXPECT_FALSE(posted.has_header("Expect"));
  EXPECT_EQ(posted.body, body);
#ifdef _WIN32
  EXPECT_EQ(header_names(posted), (std::vector<std::string>{"accept", "authorization", "connection", "content-length",
                                                            "content-type", "host", "user-agent"}));
#else
  EXPECT_EQ(header_names(posted), (std::vector<std::string>{"accept", "authorization", "content-length",
                                                            "content-type", "host", "user-agent"}));
#endif

  ASSERT_TRUE(http_request(*http_, "POST", url("/v1/reports/send-now"), "tok", std::nullopt));
  auto bodiless = last_request();
  EXPECT_FALSE(bodiless.has_header("Content-Type"));
  EXPECT_EQ(bodiless.header("Content-Length"), "0");
  EXPECT_TRUE(bodiless.body.empty());
}

TEST_F(HttpTransportTest, SendsEachMethodAsGiven) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    for (const std::optional<std::string_view> body : {std::optional<std::string_view>(), std::optional<std::string_view>("{\"a\":1}")}) {
      ASSERT_TRUE(http_request(*http_, method, url("/v1/test-mode?x=1"), "tok", body)) << method;
      auto seen = last_request();
      EXPECT_EQ(seen.method, method);
      EXPECT_EQ(seen.target, "/v1/test-mode?x=1");
      if (body) {
        EXPECT_EQ(seen.header("Content-Length"), std::to_string(body->size())) << method;
      }
      // The server reads no body of a GET.
      if (std::string_view(method) != "GET") {
        EXPECT_EQ(seen.body, body.value_or("")) << method;
      }
    }
  }
}

TEST_F(HttpTransportTest, ReportsRedirectsWithoutFollowingThem) {
  server_->faults().set("GET", "/v1/info", Fault::redirect(url("/v1/config?client=windows")));
  auto reply = http_request(*http_, "GET", url("/v1/info"), std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 302);
  EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(HttpTransportTest, HoldsAtMostTwoMebibytesOfBody) {
  server_->faults().set("GET", "/exact", Fault::sized(200, MAX_BODY_BYTES));
  server_->faults().set("GET", "/over", Fault::sized(500, MAX_BODY_BYTES + 1));
  auto exact = http_request(*http_, "GET", url("/exact"), std::nullopt, std::nullopt);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->status, 200);
  EXPECT_EQ(exact->body.size(), MAX_BODY_BYTES);
  EXPECT_FALSE(http_request(*http_, "GET", url("/over"), std::nullopt, std::nullopt));
}

TEST_F(HttpTransportTest, StreamsSuccessBodiesInChunksOfAtMost64KiB) {
  constexpr std::size_t kBytes = 3 * 1024 * 1024 + 17;
  server_->faults().set("GET", "/big", Fault::sized(200, kBytes));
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
}

TEST_F(HttpTransportTest, StreamSkipsBodiesOfOtherStatusesAndEmptyBodies) {
  server_->faults().set("GET", "/missing", Fault::reply(404, R"({"error":"not_found"})"));
  server_->faults().set("GET", "/empty", Fault::reply(200));
  server_->faults().set("GET", "/failed", Fault::sized(500, 200'000));
  // The status is the answer; a body that breaks off or never comes is not waited for.
  auto cut_off = Fault::truncated(100'000, 0);
  cut_off.status = 404;
  server_->faults().set("GET", "/cut-off", cut_off);
  auto stalled = Fault::slow(10, 1, 20s);
  stalled.status = 503;
  server_->faults().set("GET", "/stalled", stalled);
  for (const auto& [path, expected] : {std::pair{"/missing", 404}, std::pair{"/empty", 200}, std::pair{"/failed", 500},
                                       std::pair{"/cut-off", 404}, std::pair{"/stalled", 503}}) {
    int calls = 0;
    auto status = http_get_stream(*http_, url(path), std::nullopt, [&](std::string_view) {
      ++calls;
      return true;
    });
    EXPECT_EQ(status, expected) << path;
    EXPECT_EQ(calls, 0) << path;
  }
}

TEST_F(HttpTransportTest, SinkThatStopsFailsTheRequest) {
  server_->faults().set("GET", "/big", Fault::sized(200, 1'000'000));
  int calls = 0;
  EXPECT_FALSE(http_get_stream(*http_, url("/big"), std::nullopt, [&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST_F(HttpTransportTest, BrokenRepliesFail) {
  server_->faults().set("GET", "/closed", Fault::close_without_reply());
  server_->faults().set("GET", "/truncated", Fault::truncated(100'000, 30'000));
  for (const char* path : {"/closed", "/truncated"}) {
    EXPECT_FALSE(http_request(*http_, "GET", url(path), std::nullopt, std::nullopt)) << path;
    EXPECT_FALSE(http_get_stream(*http_, url(path), std::nullopt, [](std::string_view) { return true; })) << path;
  }
  // A port where nothing listens: the server stops and its port is free again.
  const std::string gone = url("/v1/info");
  server_->stop();
  EXPECT_FALSE(http_request(*http_, "GET", gone, std::nullopt, std::nullopt));
}

TEST_F(HttpTransportTest, AServerThatStallsFailsAfterTheStallTimeOut) {
  const auto hang = 20s;
  auto hanging = Fault::reply(200, "{}");
  hanging.delay = hang;
  server_->faults().set("GET", "/hang", hanging);
  server_->faults().set("GET", "/stalls", Fault::slow(10, 1, hang));
  for (const char* path : {"/hang", "/stalls"}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(http_request(*http_, "GET", url(path), std::nullopt, std::nullopt)) << path;
    // It gave up on its own rather than waiting for the server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, hang) << path;
  }
}

TEST_F(HttpTransportTest, ASlowButSteadyStreamCompletes) {
  server_->faults().set("GET", "/slow", Fault::slow(6, 2, 150ms));
  std::string body;
  auto status = http_get_stream(*http_, url("/slow"), std::nullopt, [&](std::string_view chunk) {
    body.append(chunk);
    return true;
  });
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "xxxxxx");
}

TEST(HttpTransportIpv6, ReachesTheIpv6Loopback) {
  test::TempFolder data;
  devserver::DevServer server({data.path(), "local", {}});
  auto port = server.start("::1");
  ASSERT_TRUE(port) << port.error();
  auto http = test::open_test_transport();
  const std::string url = "http://[::1]:" + std::to_string(*port) + "/v1/info";
  auto reply = http_request(*http, "GET", url, std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_NE(reply->body.find("\"auth\":\"local\""), std::string::npos);
}

TEST_F(HttpTransportTest, AClosedSessionContactsNothing) {
  http_->close_http_session();
  EXPECT_FALSE(http_request(*http_, "GET", url("/v1/info"), std::nullopt, std::nullopt));
  EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace wendloft
