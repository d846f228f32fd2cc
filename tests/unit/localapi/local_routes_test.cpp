#include <gtest/gtest.h>

#include <string>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/localapi/local_routes.hpp"
#include "core/thresholds/thresholds.hpp"

namespace wendloft {
namespace {

// Each handler answers 200 with its route's number; the proxy answers 299 with the path it got.
struct Routed {
  LocalHandlers handlers;
  ProxyHandler proxy;
  std::string proxied;
  std::string query;

  Routed() {
    for (std::size_t i = 0; i < handlers.size(); ++i)
      handlers[i] = [this, i](const RouteCall& call) {
        query = call.query;
        return Response{200, json::Value::from_uint(i)};
      };
    proxy = [this](const Request&, std::string_view route_path) {
      proxied = route_path;
      return Response{299, json::Value::null_value()};
    };
  }
  Response route(std::string method, std::string path) {
    return route_request(handlers, proxy, Request{std::move(method), std::move(path), std::nullopt});
  }
};

TEST(RouteRequest, EveryRowReachesItsOwnHandlerOnlyWithItsOwnMethod) {
  for (const auto& row : LOCAL_ROUTES) {
    Routed routed;
    const Response reply = routed.route(std::string(row.method), std::string(row.path));
    EXPECT_EQ(reply.status, 200) << row.path;
    EXPECT_EQ(json::to_compact(reply.body), std::to_string(static_cast<int>(row.route))) << row.path;
    for (const char* method : {"GET", "PUT", "POST", "DELETE", "PATCH"}) {
      if (row.method == method) continue;
      const Response wrong = routed.route(method, std::string(row.path));
      EXPECT_EQ(wrong.status, 404) << method << " " << row.path;
      EXPECT_EQ(json::to_compact(wrong.body), R"({"error":"not_found"})") << method << " " << row.path;
    }
  }
}

TEST(RouteRequest, PathsAreComparedExactlyWithoutTheirQuery) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  const Case cases[] = {
      {"GET", "/local/status?log=1&dev=1", 200},
      {"GET", "/local/status?", 200},
      {"GET", "/local/status/", 404},
      {"GET", "/Local/status", 404},
      {"post", "/local/reset", 404},
      {"POST", "/local/reset/", 404},
      {"GET", "/v1", 404},
      {"GET", "/x", 404},
      {"GET", "", 404},
      {"post", "/v1/partners", 299},  // the proxy's own allow-list refuses it
      {"GET", "/v1/anything?x=1", 299},
  };
  for (const auto& c : cases) {
    Routed routed;
    EXPECT_EQ(routed.route(c.method, c.path).status, c.status) << c.method << " " << c.path;
  }
  Routed routed;
  routed.route("GET", "/v1/partners?page=2");
  EXPECT_EQ(routed.proxied, "/v1/partners");
  routed.route("GET", "/local/status?a=b?c");
  EXPECT_EQ(routed.query, "a=b?c");
}

TEST(StatusFlags, AreSubstringTestsAnywhereInTheQuery) {
  struct Case {
    const char* query;
    bool log;
    bool dev;
  };
  const Case cases[] = {{"", false, false},       {"log=1&dev=1", true, true}, {"dev=1", false, true},
                        {"log=10", true, false},  {"xdev=1", false, true},     {"log=0&dev=2", false, false},
                        {"LOG=1", false, false}};
  for (const auto& c : cases) {
    const StatusFlags flags = status_flags(c.query);
    EXPECT_EQ(flags.log, c.log) << c.query;
    EXPECT_EQ(flags.dev, c.dev) << c.query;
  }
}

TEST(ProxyAllowList, AdmitsOnlyItsRowsWithValidIds) {
  const std::string id64(64, 'a');
  const std::string id65(65, 'a');
  struct Case {
    std::string method;
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {"GET", "/v1/settings", true},
      {"PUT", "/v1/settings", true},
      {"DELETE", "/v1/settings", false},
      {"GET", "/v1/partners", true},
      {"POST", "/v1/partners", true},
      {"post", "/v1/partners", false},
      {"DELETE", "/v1/partners/Ab-9_z", true},
      {"DELETE", "/v1/partners/" + id64, true},
      {"DELETE", "/v1/partners/" + id65, false},
      {"DELETE", "/v1/partners/", false},
      {"DELETE", "/v1/partners/a/b", false},
      {"DELETE", "/v1/partners/a.b", false},
      {"DELETE", "/v1/partners", false},
      {"GET", "/v1/devices", true},
      {"DELETE", "/v1/devices/dev-1", true},
      {"GET", "/v1/reports", true},
      {"POST", "/v1/reports/send-now", true},
      {"POST", "/v1/reports/x1/false-alarm", true},
      {"POST", "/v1/reports//false-alarm", false},
      {"POST", "/v1/reports/false-alarm", false},
      {"POST", "/v1/reports/a/b/false-alarm", false},
      {"POST", "/v1/test-mode", true},
      {"DELETE", "/v1/test-mode", true},
      {"GET", "/v1/test-mode", false},
      {"GET", "/v1/account", false},
      {"DELETE", "/v1/account", false},
      {"POST", "/v1/sync", false},
  };
  for (const auto& c : cases) EXPECT_EQ(proxy_allowed(c.method, c.path), c.allowed) << c.method << " " << c.path;
}

TEST(RequestErrorReply, MapsEachErrorToItsStatusAndCode) {
  struct Case {
    RequestError error;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {RequestError::unauthorized(), 401, R"({"error":"unauthorized"})"},
      {RequestError::transport(), 503, R"({"error":"offline"})"},
      {RequestError::http(500, std::nullopt), 500, R"({"error":"http"})"},
      {RequestError::http(409, "username_taken"), 409, R"({"error":"username_taken"})"},
  };
  for (const auto& c : cases) {
    const Response reply = request_error_reply(c.error);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(json::to_compact(reply.body), c.body);
  }
}

TEST(BodyStringField, GivesTextMembersOfObjectsOnly) {
  auto object = [](const char* key, json::Value value) {
    auto body = json::Value::object();
    body.set(key, std::move(value));
    return std::optional<json::Value>(std::move(body));
  };
  EXPECT_EQ(body_string_field(object("slot", json::Value::from_string("win-marqo")), "slot"), "win-marqo");
  EXPECT_EQ(body_string_field(object("slot", json::Value::from_string("")), "slot"), "");
  EXPECT_FALSE(body_string_field(object("slot", json::Value::from_int(1)), "slot"));
  EXPECT_FALSE(body_string_field(object("slot", json::Value::null_value()), "slot"));
  EXPECT_FALSE(body_string_field(object("Slot", json::Value::from_string("x")), "slot"));
  EXPECT_FALSE(body_string_field(json::Value::array({json::Value::from_string("x")}), "slot"));
  EXPECT_FALSE(body_string_field(std::nullopt, "slot"));
}

TEST(ReadThresholds, TakesTheObjectAndTheTwoNumberArray) {
  auto read = [](const char* text) {
    auto value = json::parse(text);
    return value ? read_thresholds(*value) : std::unexpected(value.error());
  };
  EXPECT_EQ(read(R"({"urgent":0.95,"digest":0.5,"x":1})"), (Thresholds{0.5, 0.95}));
  EXPECT_EQ(read(R"([0.4,0.8])"), (Thresholds{0.4, 0.8}));
  EXPECT_FALSE(read(R"([0.4])"));
  EXPECT_FALSE(read(R"([0.4,0.8,1])"));
  EXPECT_FALSE(read(R"({"digest":0.5})"));
  EXPECT_FALSE(read(R"({"digest":"0.5","urgent":0.9})"));
  EXPECT_FALSE(read(R"({"digest":0.5,"digest":0.6,"urgent":0.9})"));
  EXPECT_FALSE(read("0.5"));
}

}  // namespace
}  // namespace wendloft
