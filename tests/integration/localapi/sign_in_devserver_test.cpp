// Every sign-in path of the agent's local API against the local server running
// as its own program: the agent's routes over the real socket, the browser's
// part through the server's own form, and the callback delivered by the real
// program's hand-off run. The agent's pipe is served on the name the programs
// reach (on Windows the session's own: such tests take turns).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "agent/agent_context.hpp"
#include "agent/local_router.hpp"
#include "agent/request_quit.hpp"
#include "core/http/request.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "core/signin/text_routines.hpp"
#include "platform/utf8_path.hpp"
#include "support/child_process.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/local_server.hpp"
#include "support/raw_http.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/test_pipe_server.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kDevServer = std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver";
const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft";
const std::string kPipeTool = std::string(WENDLOFT_BIN_DIR) + "/wendloft-pipe";

class SignInDevServerTest : public ::testing::Test {
 protected:
  SignInDevServerTest()
      : local_("LOCALAPPDATA", platform::path_to_utf8(home_.path() / "local")),
        config_("XDG_CONFIG_HOME", (home_.path() / "config").string()),
        data_home_("XDG_DATA_HOME", (home_.path() / "share").string()), home_env_("HOME", home_.path().string()),
        tz_("TZ", "Europe/Oslo"), computer_("COMPUTERNAME", "  Ada's Laptop "), display_("DISPLAY", std::nullopt),
        session_bus_("DBUS_SESSION_BUS_ADDRESS", std::nullopt) {}

  void start(const char* auth) {
    server_ = std::make_unique<test::BackgroundProgram>(
        std::vector<std::string>{kDevServer, "--port", "0", "--data", platform::path_to_utf8(home_.path() / "server"),
                                 "--auth", auth},
        test::BackgroundProgram::Output::read);
    const std::string first = server_->read_line().value_or("");
    const auto at = first.find("port=");
    ASSERT_NE(at, std::string::npos) << first;
    port_ = static_cast<std::uint16_t>(std::stoi(first.substr(at + 5)));
    base_url_ = "http://127.0.0.1:" + std::to_string(port_);

    static test::FakeDataProtection protection;
    auto context = std::make_unique<AgentContext>(protection, std::make_shared<test::FakeWakeEvent>(),
                                                  test::open_test_transport(), make_sync_nudges().first);
    agent_ = context.get();
    agent_->install_id = "0123456789abcdef0123456789abcdef";
    agent_->open_settings = [this] { ++settings_windows_; };
    AGENT.set(std::move(context));
    service_.route = [](const Request& request) { return route_request(request); };
    service_.request_quit = request_quit;
    agent_pipe_.start(service_);
  }

  std::string ask(std::string method, std::string path, std::optional<std::string> body = std::nullopt) {
    Request request{std::move(method), std::move(path), std::nullopt};
    if (body) request.body = *json::parse(*body);
    const auto response = pipe_request(agent_pipe_.pipes(), request);
    return response ? std::to_string(response->status) + " " + json::to_compact(response->body) : "no reply";
  }
  json::Value status() {
    const auto response = pipe_request(agent_pipe_.pipes(), {"GET", "/local/status", std::nullopt});
    return response ? response->body : json::Value::null_value();
  }
  std::string sign_in_view() { return json::to_compact(*status().find("signIn")); }
  bool signed_in() { return status().find("signedIn")->boolean; }
  // The server's view of the account, with the agent's own token.
  std::string server_get(const std::string& path) {
    const std::optional<std::string> token = agent_->session.session_token();
    auto reply = http_request(*http_, "GET", base_url_ + path, token, std::nullopt);
    return reply ? std::to_string(reply->status) + " " + reply->body : "no reply";
  }
  std::string log() const { return test::read_file(home_.path() / "local" / "Wendloft" / "wendloft.log"); }
  std::string self_hosted() const { return R"({"mode":"selfHosted","url":")" + base_url_ + R"("})"; }

  test::TempFolder home_;
  test::ScopedEnv local_, config_, data_home_, home_env_, tz_, computer_, display_, session_bus_;
  std::unique_ptr<test::BackgroundProgram> server_;
  std::uint16_t port_ = 0;
  std::string base_url_;
  std::unique_ptr<platform::HttpTransport> http_ = test::open_test_transport();
  AgentContext* agent_ = nullptr;
  std::atomic<int> settings_windows_{0};
  PipeService service_;
  test::TestPipeServer agent_pipe_{test::PipeName::session};
};

TEST_F(SignInDevServerTest, RegisterSignOutAndSignInWithAPassword) {
  start("local");
  EXPECT_EQ(ask("POST", "/local/server", self_hosted()),
            R"(200 {"auth":"local","server":{"baseUrl":")" + base_url_ + R"(","mode":"selfHosted"}})");
  EXPECT_EQ(sign_in_view(),
            R"({"auth":"local","awaitingBrowser":false,"error":null,"server":{"baseUrl":")" + base_url_ +
                R"(","mode":"selfHosted"}})");
  EXPECT_FALSE(signed_in());

  EXPECT_EQ(ask("POST", "/local/register", R"({"username":"ada","password":"secret-pw","email":" "})"), "200 {}");
  const json::Value after = status();
  EXPECT_TRUE(after.find("signedIn")->boolean);
  EXPECT_EQ(json::to_compact(*after.find("server")),
            R"({"baseUrl":")" + base_url_ + R"(","mode":"selfHosted"})");
  EXPECT_EQ(load_state(home_.path() / "local" / "Wendloft" / "state.json").server,
            (ServerConfig{ServerMode::selfHosted, base_url_}));
  const std::string devices = server_get("/v1/devices");
  EXPECT_TRUE(devices.starts_with("200 ")) << devices;
  EXPECT_NE(devices.find(R"("name":"Ada's Laptop","platform":"windows")"), std::string::npos) << devices;
#ifdef _WIN32
  // The zone comes from the system's calendar, which Wine does not have: none is
  // sent, and the server keeps its own.
  EXPECT_NE(server_get("/v1/settings").find(R"("tz":"UTC")"), std::string::npos);
#else
  EXPECT_NE(server_get("/v1/settings").find(R"("tz":"Europe/Oslo")"), std::string::npos);
#endif

  EXPECT_EQ(ask("POST", "/local/signout"), "200 {}");
  EXPECT_EQ(ask("POST", "/local/signin/password", R"({"username":"ada","password":"wrong"})"),
            R"(401 {"error":"unauthorized"})");
  EXPECT_FALSE(signed_in());
  // Through the command-line tool, as the README shows.
  const test::ProgramRun run =
      test::run_program({kPipeTool, "POST", "/local/signin/password", R"({"username":"ada","password":"secret-pw"})"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "{\"status\":200,\"body\":{}}\n");
  EXPECT_TRUE(signed_in());

  const std::string text = log();
  EXPECT_NE(text.find("auth-signed-in"), std::string::npos);
  for (const char* secret : {"secret-pw", "wrong"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(SignInDevServerTest, BrowserSignInThroughTheFormAndTheHandOffRun) {
  start("browser");
  ASSERT_EQ(http_request(*http_, "POST", base_url_ + "/v1/auth/register", std::nullopt,
                         std::string(R"({"username":"ada","password":"secret-pw","device":)"
                                     R"({"install_id":"other-device","name":"Phone","platform":"windows"}})"))
                ->status,
            200);
  EXPECT_TRUE(ask("POST", "/local/server", self_hosted()).starts_with(R"(200 {"auth":"browser")"));
  const auto started = pipe_request(agent_pipe_.pipes(), {"POST", "/local/signin/browser", std::nullopt});
  ASSERT_TRUE(started);
  const std::string address = started->body.find("url")->text;
  ASSERT_TRUE(address.starts_with(base_url_ + "/v1/auth/workos/start?challenge=")) << address;
  EXPECT_NE(sign_in_view().find(R"("awaitingBrowser":true)"), std::string::npos);

  // The browser: the server's form, then its redirect to the callback address.
  const std::string query = address.substr(address.find('?') + 1);
  const auto page = test::raw_http(port_, test::http_request_text("GET", address.substr(base_url_.size()), port_));
  ASSERT_TRUE(page && page->status == 200);
  const std::string form = query + "&username=ada&password=secret-pw";
  const auto redirect = test::raw_http(
      port_, test::http_request_text("POST", "/v1/auth/workos/authorize", port_,
                                     "Content-Type: application/x-www-form-urlencoded\r\n", form));
  ASSERT_TRUE(redirect && redirect->status == 302);
  const auto at = redirect->head.find("Location: ");
  ASSERT_NE(at, std::string::npos) << redirect->head;
  const std::string callback = redirect->head.substr(at + 10, redirect->head.find("\r\n", at) - at - 10);
  ASSERT_TRUE(callback.starts_with("wendloft://auth-callback?code=")) << callback;

  // The scheme handler's run hands the address to the agent.
  const test::ProgramRun handoff = test::run_program({kProgram, callback});
  EXPECT_EQ(handoff.exit_code, 0);
  EXPECT_TRUE(signed_in());
  EXPECT_NE(sign_in_view().find(R"("awaitingBrowser":false,"error":null)"), std::string::npos);
  EXPECT_EQ(settings_windows_, 1);
  EXPECT_NE(server_get("/v1/devices").find(R"("name":"Ada's Laptop")"), std::string::npos);

  // The same callback again finds no sign-in under way.
  EXPECT_EQ(ask("POST", "/local/auth-callback", R"({"url":")" + callback + R"("})"), R"(400 {"error":"no_sign_in"})");
  EXPECT_NE(sign_in_view().find(R"("error":"no_sign_in")"), std::string::npos);
  const std::string text = log();
  EXPECT_NE(text.find("auth-browser-url\n"), std::string::npos);
  EXPECT_NE(text.find("auth-callback-failed no_sign_in\n"), std::string::npos);
  const std::string code = callback.substr(callback.find('=') + 1);
  EXPECT_EQ(text.find(code), std::string::npos);
  EXPECT_EQ(text.find("challenge"), std::string::npos);
}

TEST_F(SignInDevServerTest, DeveloperOverridesChangeTheStateFileAndTheLog) {
  start("local");
  EXPECT_EQ(ask("PUT", "/local/developer", R"({"sampleIntervalSeconds":5,"marqoGate":9})").substr(0, 4), "200 ");
  const fs::path state_file = home_.path() / "local" / "Wendloft" / "state.json";
  EXPECT_EQ(load_state(state_file).developer.sample_interval_seconds, 5);
  EXPECT_EQ(load_state(state_file).developer.marqo_gate, std::nullopt);
  EXPECT_NE(log().find(R"(developer {"thresholds":null,"episodeWindowSeconds":null,"sampleIntervalSeconds":5.0,)"),
            std::string::npos);
  const auto written = fs::last_write_time(state_file);
  const std::size_t log_size = log().size();
  EXPECT_EQ(ask("PUT", "/local/developer", R"({"sampleIntervalSeconds":5})").substr(0, 4), "200 ");
  EXPECT_EQ(fs::last_write_time(state_file), written);
  EXPECT_EQ(log().size(), log_size);
  EXPECT_EQ(ask("PUT", "/local/developer", R"({"meteredDownloads":null})"), R"(400 {"error":"invalid"})");
  EXPECT_EQ(ask("POST", "/local/models/delete", R"({"slot":"win-marqo"})"), R"(200 {"deleted":false})");
  EXPECT_EQ(ask("POST", "/local/tuning/sync"), "200 {}");
}

}  // namespace
}  // namespace wendloft
