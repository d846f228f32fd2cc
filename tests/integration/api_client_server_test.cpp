// The server client against the local server: error mapping and the monitoring notice.
#include <gtest/gtest.h>

#include "core/api/api_client.hpp"
#include "core/api/monitoring.hpp"
#include "support/local_server.hpp"

namespace wendloft {
namespace {

using devserver::Fault;

class ApiClientServerTest : public test::LocalServerTest {
 protected:
  ApiSession session(std::optional<std::string> token) { return {server_->base_url() + "/", *http_, std::move(token)}; }
};

TEST_F(ApiClientServerTest, MapsTheServersRepliesToErrors) {
  struct Case {
    const char* name;
    Fault fault;
    std::expected<std::string, RequestError> expected;
  };
  const Case cases[] = {
      {"401 without body", Fault::reply(401), std::unexpected(RequestError::unauthorized())},
      {"401 with body", Fault::reply(401, R"({"error":"expired"})"), std::unexpected(RequestError::unauthorized())},
      {"500 with code", Fault::reply(500, R"({"error":"down","detail":1})"), std::unexpected(RequestError::http(500, "down"))},
      {"500 empty", Fault::reply(500), std::unexpected(RequestError::http(500, std::nullopt))},
      {"500 array", Fault::reply(500, R"(["down"])"), std::unexpected(RequestError::http(500, "down"))},
      {"502 html", Fault::reply(502, "<h1>bad gateway</h1>", "text/html"),
       std::unexpected(RequestError::http(502, std::nullopt))},
      {"302", Fault::redirect("https://elsewhere.example/"), std::unexpected(RequestError::http(302, std::nullopt))},
      {"204", Fault::reply(204), std::string()},
      {"closed", Fault::close_without_reply(), std::unexpected(RequestError::transport())},
      {"over 2 MiB", Fault::sized(200, 2'097'153), std::unexpected(RequestError::transport())},
  };
  for (const auto& c : cases) {
    server_->faults().set("GET", "/v1/settings", c.fault);
    EXPECT_EQ(api_request(session("tok"), "GET", "/v1/settings", std::nullopt), c.expected) << c.name;
  }
}

TEST_F(ApiClientServerTest, UnknownTokensAreUnauthorized) {
  EXPECT_EQ(api_request(session("not-a-token"), "GET", "v1/settings", std::nullopt),
            std::unexpected(RequestError::unauthorized()));
  EXPECT_EQ(api_request(session(std::nullopt), "GET", "v1/settings", std::nullopt),
            std::unexpected(RequestError::unauthorized()));
}

TEST_F(ApiClientServerTest, MonitoringNoticeReportsWhetherPartnersWereEmailed) {
  const std::string token = register_account("mona");
  EXPECT_EQ(post_monitoring(session(token), "screen", "on"), false);
  ASSERT_TRUE(api_request(session(token), "POST", "v1/partners", R"({"email":"friend@example.com"})"));
  EXPECT_EQ(post_monitoring(session(token), "account", "off"), true);
  EXPECT_EQ(server_->requests().back().body, R"({"source":"account","state":"off"})");

  EXPECT_EQ(post_monitoring(session(token), "screen", "sideways"), std::unexpected(RequestError::http(400, "invalid")));
  EXPECT_EQ(post_monitoring(session("stale"), "screen", "on"), std::unexpected(RequestError::unauthorized()));
}

TEST_F(ApiClientServerTest, MonitoringRepliesThatAreNoRecordAreTransport) {
  for (const Fault& fault : {Fault::reply(204), Fault::reply(200, R"({"emailed":"yes"})"), Fault::reply(200, "{}")}) {
    server_->faults().set("POST", "/v1/monitoring", fault);
    EXPECT_EQ(post_monitoring(session("tok"), "screen", "off"), std::unexpected(RequestError::transport()));
  }
}

}  // namespace
}  // namespace wendloft
