#include "core/signin/sign_in_flows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/token/device_token.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_sign_in_host.hpp"

namespace wendloft {
namespace {

using test::FakeReply;

constexpr const char* kBase = "http://127.0.0.1:8080";
constexpr const char* kInfo = R"({"version":"1.0","mode":"selfHosted","auth":"password","extra":1})";
constexpr const char* kSettings =
    R"({"name":"Sam","tz":"Europe/Oslo","digest_freq":"daily","digest_hour":8,)"
    R"("thresholds":{"digest":0.5,"urgent":0.8},"test_until":"2030-01-01T00:00:00Z"})";

// The verifier bytes of RFC 7636 appendix B.
const std::vector<std::uint8_t> kRfcBytes{116, 24,  223, 180, 151, 153, 224, 37, 79, 250, 96,
                                          125, 216, 173, 187, 186, 22,  212, 37, 77, 105, 214,
                                          191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
constexpr const char* kRfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr const char* kRfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

std::string text_of(const Response& reply) { return std::to_string(reply.status) + " " + json::to_compact(reply.body); }

std::optional<json::Value> body_of(const char* text) {
  if (text == nullptr) return std::nullopt;
  return *json::parse(text);
}

bool has_header(const platform::HttpExchange& exchange, std::string_view prefix) {
  return std::any_of(exchange.headers.begin(), exchange.headers.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

class SignInFlowsTest : public test::DataFolderTest {
 protected:
  void choose(const ServerConfig& server) { host.slot = SignInSlot{server, "password", std::nullopt, std::nullopt}; }
  void choose_local() { choose({ServerMode::selfHosted, kBase}); }
  State saved() const { return load_state(data() / "state.json"); }
  std::vector<std::string>& steps() { return host.session_host.steps; }

  test::FakeSignInHost host;
};

// ---- choose_server

TEST_F(SignInFlowsTest, ChooseServerRefusesBadBodiesWithoutAnyCall) {
  struct Case {
    const char* name;
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"no body", nullptr, R"(400 {"error":"invalid"})"},
      {"an array", R"(["selfHosted","http://127.0.0.1"])", R"(400 {"error":"invalid"})"},
      {"no mode", R"({"url":"http://127.0.0.1"})", R"(400 {"error":"invalid"})"},
      {"unknown mode", R"({"mode":"x"})", R"(400 {"error":"invalid"})"},
      {"mode not a text", R"({"mode":1})", R"(400 {"error":"invalid"})"},
      {"mode in other case", R"({"mode":"Managed"})", R"(400 {"error":"invalid"})"},
      {"no url", R"({"mode":"selfHosted"})", R"(400 {"error":"bad_url"})"},
      {"url not a text", R"({"mode":"selfHosted","url":5})", R"(400 {"error":"bad_url"})"},
      {"ftp", R"({"mode":"selfHosted","url":"ftp://x"})", R"(400 {"error":"bad_url"})"},
      {"white space inside", R"({"mode":"selfHosted","url":"a b"})", R"(400 {"error":"bad_url"})"},
      {"plain http to a public address", R"({"mode":"selfHosted","url":"http://8.8.8.8"})",
       R"(400 {"error":"bad_url"})"},
  };
  host.slot = SignInSlot{ServerConfig{ServerMode::managed, "https://old"}, "browser", "v", "failed"};
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(choose_server(host, body_of(c.body))), c.expected) << c.name;
    EXPECT_EQ(host.slot.verifier, "v") << c.name;
  }
  EXPECT_TRUE(host.transport.exchanges.empty());
}

TEST_F(SignInFlowsTest, ChooseServerKeepsTheTrimmedAddressAndStartsTheSlotAfresh) {
  host.slot = SignInSlot{ServerConfig{ServerMode::managed, "https://old"}, "browser", "old-verifier", "cancelled"};
  host.transport.push(FakeReply::with(200, kInfo));
  const Response reply = choose_server(host, body_of(R"({"mode":"selfHosted","url":" http://127.0.0.1:8080/ "})"));
  EXPECT_EQ(text_of(reply),
            R"(200 {"auth":"password","server":{"baseUrl":"http://127.0.0.1:8080","mode":"selfHosted"}})");
  ASSERT_EQ(host.transport.exchanges.size(), 1u);
  const auto& sent = host.transport.exchanges[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.host, "127.0.0.1");
  EXPECT_EQ(sent.port, 8080);
  EXPECT_EQ(sent.path, "/v1/info");
  EXPECT_FALSE(has_header(sent, "Authorization"));
  EXPECT_EQ(host.slot.server, (ServerConfig{ServerMode::selfHosted, kBase}));
  EXPECT_EQ(host.slot.auth, "password");
  EXPECT_EQ(host.slot.verifier, std::nullopt);
  EXPECT_EQ(host.slot.error, std::nullopt);
  // The agent's own server changes only with a completed sign-in.
  EXPECT_EQ(host.session_host.state_value.server, std::nullopt);
}

TEST_F(SignInFlowsTest, ChooseServerManagedAsksTheBuiltInServer) {
  host.transport.push(FakeReply::with(200, kInfo));
  const Response reply = choose_server(host, body_of(R"({"mode":"managed","url":"http://127.0.0.1:9"})"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(host.slot.server, (ServerConfig{ServerMode::managed, std::string(MANAGED_BASE_URL)}));
}

TEST_F(SignInFlowsTest, ChooseServerMapsTheServersFailuresAndKeepsTheSlot) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* expected;
  };
  const Case cases[] = {
      {"404 with an error body", FakeReply::with(404, R"({"error":"not_found"})"), R"(404 {"error":"not_found"})"},
      {"404 with another body", FakeReply::with(404, "<html>"), R"(404 {"error":"http"})"},
      {"500 with its code", FakeReply::with(500, R"({"error":"down"})"), R"(500 {"error":"down"})"},
      {"401", FakeReply::with(401, R"({"error":"x"})"), R"(401 {"error":"unauthorized"})"},
      {"no reply", FakeReply::failure(), R"(503 {"error":"offline"})"},
      {"2xx that is no server description", FakeReply::with(200, R"({"version":"1","mode":"x"})"),
       R"(503 {"error":"offline"})"},
      {"2xx that does not parse", FakeReply::with(200, "{"), R"(503 {"error":"offline"})"},
  };
  for (const auto& c : cases) {
    host.slot = SignInSlot{};
    host.transport.push(c.reply);
    EXPECT_EQ(text_of(choose_server(host, body_of(R"({"mode":"selfHosted","url":"http://127.0.0.1:8080"})"))),
              c.expected)
        << c.name;
    EXPECT_EQ(host.slot.server, std::nullopt) << c.name;
  }
}

// ---- password sign-in and registration

TEST_F(SignInFlowsTest, PasswordSignInPostsTheExactBodiesAndSignsIn) {
  struct Case {
    const char* name;
    bool register_account;
    const char* body;
    const char* path;
    const char* sent;
  };
  const char* device = R"({"install_id":"0123456789abcdef0123456789abcdef","name":"Sam's PC","platform":"windows"})";
  const Case cases[] = {
      {"login", false, R"({"username":"sam","password":"pw","name":"ignored","email":"a@b.c"})", "/v1/auth/login",
       R"({"device":%D,"password":"pw","username":"sam"})"},
      {"register, name defaults to the username", true, R"({"username":"sam","password":"pw"})",
       "/v1/auth/register", R"({"device":%D,"name":"sam","password":"pw","username":"sam"})"},
      {"register, an email of spaces is left out", true,
       R"({"username":"sam","password":"pw","name":"Sam S","email":"   "})", "/v1/auth/register",
       R"({"device":%D,"name":"Sam S","password":"pw","username":"sam"})"},
      {"register, an email is sent untrimmed", true,
       R"({"username":"sam","password":"pw","name":7,"email":" a@b.c "})", "/v1/auth/register",
       R"({"device":%D,"email":" a@b.c ","name":"sam","password":"pw","username":"sam"})"},
  };
  for (const auto& c : cases) {
    test::FakeSignInHost fresh;
    fresh.slot.server = ServerConfig{ServerMode::selfHosted, kBase};
    fresh.transport.push(FakeReply::with(201, R"({"token":"tok-new","user":{}})"));
    EXPECT_EQ(text_of(password_sign_in(fresh, body_of(c.body), c.register_account)), "200 {}") << c.name;
    ASSERT_GE(fresh.transport.exchanges.size(), 1u) << c.name;
    const auto& sent = fresh.transport.exchanges[0];
    std::string expected = c.sent;
    expected.replace(expected.find("%D"), 2, device);
    EXPECT_EQ(sent.method, "POST") << c.name;
    EXPECT_EQ(sent.path, c.path) << c.name;
    EXPECT_EQ(sent.body, expected) << c.name;
    EXPECT_FALSE(has_header(sent, "Authorization")) << c.name;
    EXPECT_EQ(fresh.session_host.token, "tok-new") << c.name;
  }
  EXPECT_EQ(saved().server, (ServerConfig{ServerMode::selfHosted, kBase}));
}

TEST_F(SignInFlowsTest, PasswordSignInRefusalsChangeNothing) {
  struct Case {
    const char* name;
    bool server_chosen;
    const char* body;
    std::optional<FakeReply> reply;
    const char* expected;
  };
  const Case cases[] = {
      {"no server", false, R"({"username":"sam","password":"pw"})", std::nullopt, R"(400 {"error":"no_server"})"},
      {"no password", true, R"({"username":"sam"})", std::nullopt, R"(400 {"error":"invalid"})"},
      {"username a number", true, R"({"username":1,"password":"pw"})", std::nullopt, R"(400 {"error":"invalid"})"},
      {"no body", true, nullptr, std::nullopt, R"(400 {"error":"invalid"})"},
      {"401", true, R"({"username":"sam","password":"bad"})", FakeReply::with(401, R"({"error":"bad_login"})"),
       R"(401 {"error":"unauthorized"})"},
      {"409 with its code", true, R"({"username":"sam","password":"pw"})",
       FakeReply::with(409, R"({"error":"username_taken"})"), R"(409 {"error":"username_taken"})"},
      {"no reply", true, R"({"username":"sam","password":"pw"})", FakeReply::failure(), R"(503 {"error":"offline"})"},
      {"2xx without a token", true, R"({"username":"sam","password":"pw"})", FakeReply::with(200, R"({"tok":"x"})"),
       R"(503 {"error":"offline"})"},
  };
  for (const auto& c : cases) {
    test::FakeSignInHost fresh;
    if (c.server_chosen) fresh.slot.server = ServerConfig{ServerMode::selfHosted, kBase};
    if (c.reply) fresh.transport.push(*c.reply);
    EXPECT_EQ(text_of(password_sign_in(fresh, body_of(c.body), false)), c.expected) << c.name;
    EXPECT_EQ(fresh.transport.exchanges.size(), c.reply ? 1u : 0u) << c.name;
    EXPECT_EQ(fresh.session_host.token, std::nullopt) << c.name;
    EXPECT_EQ(fresh.session_host.state_value.server, std::nullopt) << c.name;
    EXPECT_EQ(fresh.nudges, 0) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(data() / "token.bin"));
  EXPECT_FALSE(std::filesystem::exists(data() / "state.json"));
}

TEST_F(SignInFlowsTest, ATokenThatCannotBeStoredLeavesEverythingAsItWas) {
  const ServerConfig old_server{ServerMode::managed, "https://old.example"};
  host.session_host.state_value.server = old_server;
  host.session_host.token = "tok-old";
  ASSERT_TRUE(store_device_token(host.session_host.protection, "tok-old"));
  host.session_host.protection.fail_protect = true;
  choose_local();
  host.transport.push(FakeReply::with(200, R"({"token":"tok-new"})"));
  EXPECT_EQ(text_of(password_sign_in(host, body_of(R"({"username":"sam","password":"pw"})"), false)),
            R"(500 {"error":"token_store_failed"})");
  EXPECT_EQ(host.session_host.state_value.server, old_server);
  EXPECT_EQ(host.session_host.token, "tok-old");
  EXPECT_EQ(host.transport.exchanges.size(), 1u);  // no time-zone PUT
  EXPECT_TRUE(steps().empty());
  host.session_host.protection.fail_protect = false;
  EXPECT_EQ(read_device_token(host.session_host.protection), "tok-old");
  EXPECT_NE(log_text().find("token-store-failed\n"), std::string::npos);
  EXPECT_EQ(log_text().find("auth-signed-in"), std::string::npos);
}

// ---- complete_sign_in

TEST_F(SignInFlowsTest, CompleteSignInRunsItsStepsInOrder) {
  const ServerConfig server{ServerMode::selfHosted, kBase};
  host.session_host.on_token_change = [&] {
    // The token file and the saved server come before the token slot.
    EXPECT_EQ(read_device_token(host.session_host.protection), "tok-1");
    EXPECT_EQ(saved().server, server);
    EXPECT_TRUE(host.transport.exchanges.empty());
  };
  host.session_host.on_wake = [&] { EXPECT_NE(log_text().find("auth-signed-in\n"), std::string::npos); };
  host.transport.push(FakeReply::with(200, kSettings));
  ASSERT_TRUE(complete_sign_in(host, server, "tok-1"));

  ASSERT_EQ(host.transport.exchanges.size(), 1u);
  const auto& put = host.transport.exchanges[0];
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.path, "/v1/settings");
  EXPECT_EQ(put.body, R"({"tz":"Europe/Oslo"})");
  EXPECT_TRUE(has_header(put, "Authorization: Bearer tok-1"));
  // The settings reply was applied: its cut-offs and test-mode end.
  EXPECT_EQ(host.session_host.state_value.thresholds.digest, 0.5);
  EXPECT_EQ(host.session_host.state_value.test_until, "2030-01-01T00:00:00Z");
  const std::vector<std::string> expected{"state", "token=tok-1", "state", "nudge", "wake", "status"};
  EXPECT_EQ(steps(), expected);
}

TEST_F(SignInFlowsTest, CompleteSignInWithoutATimeZoneSendsNothingAndIgnoresAFailedPut) {
  host.zone = std::nullopt;
  ASSERT_TRUE(complete_sign_in(host, {ServerMode::selfHosted, kBase}, "tok-1"));
  EXPECT_TRUE(host.transport.exchanges.empty());
  EXPECT_EQ(host.session_host.token, "tok-1");

  test::FakeSignInHost failing;
  failing.transport.push(FakeReply::with(500, R"({"error":"down"})"));
  ASSERT_TRUE(complete_sign_in(failing, {ServerMode::selfHosted, kBase}, "tok-2"));
  EXPECT_EQ(failing.transport.exchanges.size(), 1u);
  EXPECT_EQ(failing.session_host.state_value.thresholds, Thresholds{});
  EXPECT_EQ(failing.nudges, 1);
}

// ---- browser sign-in

TEST_F(SignInFlowsTest, BrowserSignInAnswersTheAddressWithTheChallengeOfAFreshVerifier) {
  choose_local();
  host.slot.error = "cancelled";
  host.random_source.queue_bytes(kRfcBytes);
  const Response reply = start_browser_sign_in(host);
  EXPECT_EQ(text_of(reply), std::string(R"(200 {"url":"http://127.0.0.1:8080/v1/auth/workos/start?challenge=)") +
                                kRfcChallenge +
                                R"(&platform=windows&name=Sam%27s%20PC&install_id=0123456789abcdef0123456789abcdef"})");
  EXPECT_EQ(host.slot.verifier, kRfcVerifier);
  EXPECT_EQ(host.slot.error, std::nullopt);
  EXPECT_TRUE(host.transport.exchanges.empty());
  // The log holds the bare word, never the address or the verifier.
  EXPECT_NE(log_text().find("auth-browser-url\n"), std::string::npos);
  EXPECT_EQ(log_text().find(kRfcChallenge), std::string::npos);
  EXPECT_EQ(log_text().find("http"), std::string::npos);
}

TEST_F(SignInFlowsTest, BrowserSignInWithoutAServerIsRefused) {
  EXPECT_EQ(text_of(start_browser_sign_in(host)), R"(400 {"error":"no_server"})");
  EXPECT_EQ(host.random_source.calls(), 0);
  EXPECT_EQ(host.slot.verifier, std::nullopt);
}

TEST_F(SignInFlowsTest, BrowserSignInStartedTwiceRedeemsTheSecondVerifier) {
  choose_local();
  host.random_source.queue_bytes(std::vector<std::uint8_t>(32, 1));
  host.random_source.queue_bytes(kRfcBytes);
  ASSERT_EQ(start_browser_sign_in(host).status, 200);
  ASSERT_EQ(start_browser_sign_in(host).status, 200);
  host.transport.push(FakeReply::with(200, R"({"token":"tok-b"})"));
  EXPECT_EQ(text_of(finish_browser_sign_in(host, "wendloft://auth-callback?code=c%2B1&state=x")), "200 {}");
  ASSERT_GE(host.transport.exchanges.size(), 1u);
  const auto& sent = host.transport.exchanges[0];
  EXPECT_EQ(sent.path, "/v1/auth/workos/token");
  EXPECT_EQ(sent.body, std::string(R"({"code":"c+1","verifier":")") + kRfcVerifier + "\"}");
  EXPECT_FALSE(has_header(sent, "Authorization"));
  EXPECT_EQ(host.session_host.token, "tok-b");
  EXPECT_EQ(host.settings_windows, 1);
  EXPECT_EQ(host.slot.verifier, std::nullopt);
  // The callback is good for one use only.
  EXPECT_EQ(text_of(finish_browser_sign_in(host, "wendloft://auth-callback?code=c%2B1")),
            R"(400 {"error":"no_sign_in"})");
  EXPECT_EQ(host.transport.exchanges.size(), 2u);  // the token request and the time-zone PUT
  // Neither the code nor the callback address is logged.
  EXPECT_EQ(log_text().find("c+1"), std::string::npos);
  EXPECT_EQ(log_text().find("wendloft://"), std::string::npos);
}

TEST_F(SignInFlowsTest, FailedCallbacksRecordLogAndBringTheWindowForward) {
  struct Case {
    const char* name;
    bool started;
    const char* callback;
    std::optional<FakeReply> reply;
    const char* code;
    const char* logged;
  };
  const Case cases[] = {
      {"no sign-in under way", false, "wendloft://auth-callback?code=c", std::nullopt, "no_sign_in",
       "auth-callback-failed no_sign_in\n"},
      {"an error parameter", true, "wendloft://auth-callback?error=access_denied&code=c", std::nullopt, "cancelled",
       "auth-callback-failed cancelled\n"},
      {"an empty error parameter", true, "wendloft://auth-callback?error=", std::nullopt, "cancelled",
       "auth-callback-failed cancelled\n"},
      {"no code", true, "wendloft://auth-callback?state=1", std::nullopt, "failed", "auth-callback-failed failed\n"},
      {"the empty text", true, "", std::nullopt, "failed", "auth-callback-failed failed\n"},
      {"the server's code", true, "wendloft://auth-callback?code=c",
       FakeReply::with(400, R"({"error":"expired\nauth-signed-in"})"), "expired\nauth-signed-in",
       "auth-callback-failed expired\\x0aauth-signed-in\n"},
      {"a 401", true, "wendloft://auth-callback?code=c", FakeReply::with(401), "failed",
       "auth-callback-failed failed\n"},
      {"no reply", true, "wendloft://auth-callback?code=c", FakeReply::failure(), "failed",
       "auth-callback-failed failed\n"},
      {"an unreadable token reply", true, "wendloft://auth-callback?code=c", FakeReply::with(200, "[]"), "failed",
       "auth-callback-failed failed\n"},
  };
  for (const auto& c : cases) {
    test::FakeSignInHost fresh;
    fresh.slot.server = ServerConfig{ServerMode::selfHosted, kBase};
    if (c.started) fresh.slot.verifier = "verifier-1";
    if (c.reply) fresh.transport.push(*c.reply);
    const std::size_t log_before = log_text().size();
    const Response reply = finish_browser_sign_in(fresh, c.callback);
    EXPECT_EQ(reply.status, 400) << c.name;
    EXPECT_EQ(json::to_compact(reply.body), json::to_compact(json::Value::object(
                                                {{"error", json::Value::from_string(c.code)}})))
        << c.name;
    EXPECT_EQ(fresh.slot.error, c.code) << c.name;
    EXPECT_EQ(fresh.slot.verifier, std::nullopt) << c.name;
    EXPECT_EQ(fresh.settings_windows, 1) << c.name;
    EXPECT_EQ(fresh.transport.exchanges.size(), c.reply ? 1u : 0u) << c.name;
    EXPECT_EQ(fresh.session_host.token, std::nullopt) << c.name;
    EXPECT_NE(log_text().substr(log_before).find(c.logged), std::string::npos) << c.name;
  }
}

TEST_F(SignInFlowsTest, ABrowserTokenThatCannotBeStoredFails) {
  choose_local();
  host.slot.verifier = "verifier-1";
  host.session_host.protection.fail_protect = true;
  host.transport.push(FakeReply::with(200, R"({"token":"tok-b"})"));
  EXPECT_EQ(text_of(finish_browser_sign_in(host, "wendloft://auth-callback?code=c")), R"(400 {"error":"failed"})");
  EXPECT_EQ(host.session_host.token, std::nullopt);
  EXPECT_EQ(host.slot.error, "failed");
  EXPECT_EQ(host.settings_windows, 1);
}

TEST_F(SignInFlowsTest, ARandomSourceThatFailsEndsTheProcess) {
  choose_local();
  host.random_source.fail_with("no entropy");
  EXPECT_DEATH(start_browser_sign_in(host), "panic: OS random source");
}

}  // namespace
}  // namespace wendloft
