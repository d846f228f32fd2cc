#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/server_proxy.hpp"
#include "core/token/device_token.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_http.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft {
namespace {

using test::FakeReply;

constexpr const char* kSettings =
    R"({"name":"Sam","tz":"Europe/Oslo","digest_freq":"daily","digest_hour":8,)"
    R"("thresholds":{"digest":0.5,"urgent":0.8},"test_until":"2030-01-01T00:00:00Z"})";

class ServerProxyTest : public test::DataFolderTest {
 protected:
  ServerProxyTest() {
    host.state_value.server = ServerConfig{ServerMode::selfHosted, "https://server.example/"};
    host.token = "tok-1";
    EXPECT_TRUE(store_device_token(host.protection, "tok-1"));
  }

  Response proxy(std::string method, std::string path, std::optional<std::string> body = std::nullopt) {
    Request request{std::move(method), std::move(path), std::nullopt};
    if (body) request.body = *json::parse(*body);
    const std::string route_path = request.path.substr(0, request.path.find('?'));
    return proxy_request(host, http, request, route_path);
  }
  State saved() const { return load_state(data() / "state.json"); }

  test::FakeSessionHost host;
  test::FakeHttp http;
};

// A reply body of `size` bytes of JSON text, in the transport's chunk size.
FakeReply sized_reply(std::size_t size) {
  FakeReply reply = FakeReply::with(200);
  const std::string body = "\"" + std::string(size - 2, 'x') + "\"";
  for (std::size_t at = 0; at < body.size(); at += platform::MAX_SINK_CHUNK_BYTES)
    reply.chunks.push_back(body.substr(at, platform::MAX_SINK_CHUNK_BYTES));
  return reply;
}

TEST_F(ServerProxyTest, PassesTheRequestOnWithTheTokenAndWithoutTheQuery) {
  http.push(FakeReply::with(201, R"({"id":"p1","email":"a@b.c"})"));
  const Response reply = proxy("POST", "/v1/partners?x=1", R"({"email":"a@b.c","b":[1,2]})");
  EXPECT_EQ(reply.status, 201);
  EXPECT_EQ(json::to_compact(reply.body), R"({"email":"a@b.c","id":"p1"})");
  ASSERT_EQ(http.exchanges.size(), 1u);
  const auto& sent = http.exchanges[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/v1/partners");
  EXPECT_EQ(sent.body, R"({"b":[1,2],"email":"a@b.c"})");
  EXPECT_NE(std::find(sent.headers.begin(), sent.headers.end(), "Authorization: Bearer tok-1"), sent.headers.end());
  EXPECT_EQ(host.wakes, 1);
}

TEST_F(ServerProxyTest, RefusesWithoutCallingTheServer) {
  EXPECT_EQ(json::to_compact(proxy("GET", "/v1/account").body), R"({"error":"not_allowed"})");
  EXPECT_EQ(proxy("post", "/v1/partners").status, 403);
  host.token.reset();
  const Response signed_out = proxy("GET", "/v1/partners");
  EXPECT_EQ(signed_out.status, 401);
  EXPECT_EQ(json::to_compact(signed_out.body), R"({"error":"unauthorized"})");
  EXPECT_TRUE(http.exchanges.empty());
}

TEST_F(ServerProxyTest, AServer401SignsTheDeviceOutAndDropsTheBody) {
  http.push(FakeReply::with(401, R"({"error":"token_expired"})"));
  const Response reply = proxy("GET", "/v1/devices");
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(json::to_compact(reply.body), R"({"error":"unauthorized"})");
  EXPECT_FALSE(host.token);
  EXPECT_NE(log_text().find("auth-signed-out reason=unauthorized"), std::string::npos);
}

TEST_F(ServerProxyTest, ErrorRepliesPassUnchangedAndChangeNothing) {
  http.push(FakeReply::with(500, R"({"error":"down","detail":1})"));
  const Response reply = proxy("GET", "/v1/settings");
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(json::to_compact(reply.body), R"({"detail":1,"error":"down"})");
  http.push(FakeReply::with(502, "<html>bad gateway</html>"));
  EXPECT_TRUE(proxy("GET", "/v1/settings").body.is_null());
  EXPECT_EQ(host.wakes, 0);
  EXPECT_TRUE(host.token);
}

TEST_F(ServerProxyTest, NoUsableReplyIsOffline) {
  struct Case {
    const char* name;
    FakeReply reply;
    int status;
  };
  const std::size_t pipe_limit = 1'048'576;
  const Case cases[] = {
      {"no reply", FakeReply::failure(), 503},
      {"1.5 MiB: too long for the pipe", sized_reply(pipe_limit * 3 / 2), 503},
      {"2 MiB + 1: too long to hold", sized_reply(2 * pipe_limit + 1), 503},
      {"a reply that just fits the pipe", sized_reply(pipe_limit - std::string(R"({"status":200,"body":})").size() - 1), 200},
  };
  for (const auto& c : cases) {
    http.push(c.reply);
    const Response reply = proxy("GET", "/v1/reports");
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.status == 503) {
      EXPECT_EQ(json::to_compact(reply.body), R"({"error":"offline"})") << c.name;
    }
  }
  EXPECT_EQ(host.wakes, 1);  // only the reply that was handed on
}

TEST_F(ServerProxyTest, TestModeEndsAreStoredFromTheTestModeRoute) {
  host.state_value.test_until = "2029-01-01T00:00:00Z";
  http.push(FakeReply::with(204));
  const Response ended = proxy("DELETE", "/v1/test-mode");
  EXPECT_EQ(ended.status, 204);
  EXPECT_TRUE(ended.body.is_null());
  EXPECT_FALSE(host.state_value.test_until);
  EXPECT_FALSE(saved().test_until);

  http.push(FakeReply::with(200, R"({"test_until":"2031-02-03T04:05:06Z"})"));
  proxy("POST", "/v1/test-mode");
  EXPECT_EQ(saved().test_until, "2031-02-03T04:05:06Z");
  http.push(FakeReply::with(200, R"({"test_until":5})"));
  proxy("POST", "/v1/test-mode");
  EXPECT_FALSE(saved().test_until);
  EXPECT_EQ(host.wakes, 3);
}

TEST_F(ServerProxyTest, ReturnedSettingsAreAppliedOnlyWhenComplete) {
  http.push(FakeReply::with(200, kSettings));
  proxy("GET", "/v1/settings");
  EXPECT_EQ(saved().thresholds, (Thresholds{0.5, 0.8}));
  EXPECT_EQ(saved().test_until, "2030-01-01T00:00:00Z");

  // Without "tz" it is no settings document, and this is not the test-mode route.
  http.push(FakeReply::with(200, R"({"name":"Sam","digest_freq":"daily","digest_hour":8,)"
                                 R"("thresholds":{"digest":0.3,"urgent":0.4}})"));
  proxy("PUT", "/v1/settings", R"({"name":"Sam"})");
  EXPECT_EQ(host.state_value.thresholds, (Thresholds{0.5, 0.8}));
  EXPECT_EQ(host.state_value.test_until, "2030-01-01T00:00:00Z");
}

}  // namespace
}  // namespace wendloft
