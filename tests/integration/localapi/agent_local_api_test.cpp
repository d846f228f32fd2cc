// The agent's local API on a published agent context: its routes over the
// real socket, against the local server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "agent/agent_context.hpp"
#include "agent/local_router.hpp"
#include "agent/request_quit.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "core/sync/sync_round.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/fault.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/test_pipe_server.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

// The agent window as the router sees it: a record of what was posted, and
// whether the pipe had answered its client by then.
struct RecordingWindow final : AgentWindow {
  bool post(AgentMessage message, std::uintptr_t) override {
    std::lock_guard lock(mutex);
    posts.push_back(message);
    return true;
  }
  std::vector<AgentMessage> taken() {
    std::lock_guard lock(mutex);
    return posts;
  }
  std::mutex mutex;
  std::vector<AgentMessage> posts;
};

class AgentLocalApiTest : public test::LocalServerTest {
 protected:
  AgentLocalApiTest()
      : local_app_data_("LOCALAPPDATA", base_.path().string()) {
    static test::FakeDataProtection protection;
    auto context = std::make_unique<AgentContext>(protection, wake, test::open_test_transport(), make_sync_nudges().first);
    agent = context.get();
    agent->os_label = "Debian GNU/Linux 12";
    agent->hwnd = &window;
    agent->open_settings = [this] { ++settings_windows; };
    AGENT.set(std::move(context));
    pipe.start({[](const Request& request) { return route_request(request); }, request_quit, {}});
  }

  void sign_in() {
    const std::string token = register_account("sam");
    std::lock_guard lock(agent->state.mutex);
    agent->state.value.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    agent->token.value = token;
    ASSERT_TRUE(store_device_token(agent->session.data_protection(), token));
  }
  // One request over the socket; "no reply" when none came.
  std::string ask(std::string method, std::string path, std::optional<std::string> body = std::nullopt) {
    Request request{std::move(method), std::move(path), std::nullopt};
    if (body) request.body = *json::parse(*body);
    const auto response = pipe_request(pipe.pipes(), request);
    return response ? std::to_string(response->status) + " " + json::to_compact(response->body) : "no reply";
  }
  // Waits a little for the quit message; the reply comes before it.
  bool quit_posted() {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    for (;;) {
      for (const AgentMessage posted : window.taken())
        if (posted == AgentMessage::quit_agent) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
  }
  // The server's requests as "target sharing=..." for syncs, in order.
  std::vector<std::string> server_steps() const {
    std::vector<std::string> steps;
    for (const auto& request : server_->requests()) {
      if (request.target == "/v1/sync")
        steps.push_back(request.body.find(R"("sharing":true)") != std::string::npos ? "sync sharing=true"
                                                                                     : "sync sharing=false");
      else if (request.target == "/v1/monitoring")
        steps.push_back("monitoring " + request.body);
    }
    return steps;
  }
  std::string log() const { return test::read_file(base_.path() / "Wendloft" / "wendloft.log"); }
  State saved() const { return load_state(base_.path() / "Wendloft" / "state.json"); }

  test::TempFolder base_;
  test::ScopedEnv local_app_data_;
  std::shared_ptr<test::FakeWakeEvent> wake = std::make_shared<test::FakeWakeEvent>();
  RecordingWindow window;
  std::atomic<int> settings_windows{0};
  AgentContext* agent = nullptr;
  test::TestPipeServer pipe;
};

TEST_F(AgentLocalApiTest, EveryRouteAnswersWhileSignedOut) {
  struct Case {
    const char* method;
    const char* path;
    const char* reply;  // status and compact body; "" for any 200 body
  };
  const Case cases[] = {
      {"GET", "/local/status", ""},
      {"PUT", "/local/developer", R"(400 {"error":"invalid"})"},
      {"POST", "/local/server", R"(400 {"error":"invalid"})"},
      {"POST", "/local/signout", "200 {}"},
      {"POST", "/local/register", R"(400 {"error":"no_server"})"},
      {"POST", "/local/signin/password", R"(400 {"error":"no_server"})"},
      {"POST", "/local/signin/browser", R"(400 {"error":"no_server"})"},
      {"POST", "/local/auth-callback", R"(400 {"error":"no_sign_in"})"},
      {"POST", "/local/tuning/sync", R"(200 {})"},
      {"POST", "/local/models/check", "200 {}"},
      {"POST", "/local/models/delete", R"(400 {"error":"invalid"})"},
      {"POST", "/local/delete-account", R"(401 {"error":"unauthorized"})"},
      {"POST", "/local/episodes/reset", "200 {}"},
      {"POST", "/local/onboarding-complete", "200 {}"},
      {"POST", "/local/developer/reset-tuning", "200 {}"},
      {"POST", "/local/reset", "200 {}"},
      {"GET", "/local/reset", R"(404 {"error":"not_found"})"},
      {"post", "/local/reset", R"(404 {"error":"not_found"})"},
      {"GET", "/local/status/", R"(404 {"error":"not_found"})"},
      {"GET", "/v1", R"(404 {"error":"not_found"})"},
      {"GET", "/x", R"(404 {"error":"not_found"})"},
      {"GET", "/v1/account", R"(403 {"error":"not_allowed"})"},
      {"post", "/v1/partners", R"(403 {"error":"not_allowed"})"},
      {"GET", "/v1/partners", R"(401 {"error":"unauthorized"})"},
  };
  ASSERT_EQ(std::size(cases), LOCAL_ROUTES.size() + 8 - 2);  // every row but the two quitting ones, and eight more
  for (const auto& c : cases) {
    const std::string reply = ask(c.method, c.path);
    if (*c.reply == '\0') EXPECT_TRUE(reply.starts_with("200 {")) << c.method << " " << c.path;
    else EXPECT_EQ(reply, c.reply) << c.method << " " << c.path;
  }
  EXPECT_TRUE(agent->episodes_reset);
  EXPECT_NE(log().find("developer-reset-episodes"), std::string::npos);
  for (const AgentMessage posted : window.taken()) EXPECT_NE(posted, AgentMessage::quit_agent);
  EXPECT_FALSE(agent_quitting);
}

TEST_F(AgentLocalApiTest, StatusOverTheSocket) {
  const std::string reply = ask("GET", "/local/status?log=1&dev=1");
  ASSERT_TRUE(reply.starts_with("200 ")) << reply;
  const auto doc = json::parse(reply.substr(4));
  ASSERT_TRUE(doc);
  EXPECT_EQ(json::to_compact(*doc->find("paused")), R"("signed out")");
  EXPECT_EQ(json::to_compact(*doc->find("os")), R"("Debian GNU/Linux 12")");
  EXPECT_GT(doc->find("memory")->find("workingSetMb")->number, 0.0);
  EXPECT_EQ(doc->find("models")->items.size(), 3u);
  EXPECT_EQ(doc->find("log")->type, json::Type::array);

  sign_in();
  agent->locked = true;
  agent->asleep = true;
  const auto signed_in = json::parse(ask("GET", "/local/status").substr(4));
  EXPECT_EQ(json::to_compact(*signed_in->find("paused")), R"("asleep")");
  EXPECT_EQ(json::to_compact(*signed_in->find("signedIn")), "true");
  EXPECT_EQ(signed_in->find("log"), nullptr);
}

TEST_F(AgentLocalApiTest, TheProxyAndSignOutAgainstTheServer) {
  sign_in();
  EXPECT_EQ(ask("POST", "/v1/partners", R"({"email":"pat@example.com","name":"Pat"})").substr(0, 4), "200 ");
  const std::string partners = ask("GET", "/v1/partners");
  EXPECT_NE(partners.find("pat@example.com"), std::string::npos) << partners;
  EXPECT_EQ(ask("POST", "/local/signout"), "200 {}");
  EXPECT_EQ(server_steps(), (std::vector<std::string>{"sync sharing=false",
                                                      R"(monitoring {"source":"account","state":"off"})"}));
  EXPECT_FALSE(agent->token.value);
  EXPECT_NE(log().find("monitoring-account-off ok=true"), std::string::npos);
  EXPECT_EQ(ask("GET", "/v1/partners"), R"(401 {"error":"unauthorized"})");
}

TEST_F(AgentLocalApiTest, ResetSignsOutAndForgetsEverything) {
  sign_in();
  {
    std::lock_guard lock(agent->sign_in.mutex);
    agent->sign_in.value.error = "cancelled";
  }
  {
    std::lock_guard lock(agent->state.mutex);
    agent->state.value.onboarding_complete = true;
    agent->state.value.developer.marqo_gate = 0.3;
  }
  EXPECT_EQ(ask("POST", "/local/reset"), "200 {}");
  EXPECT_EQ(saved(), State{});
  EXPECT_FALSE(agent->sign_in.value.error);
  const std::string text = log();
  EXPECT_LT(text.find("auth-signed-out reason=user"), text.find("developer-reset"));
}

TEST_F(AgentLocalApiTest, UninstallAnswersItsClientBeforeTheAgentQuits) {
  sign_in();
  EXPECT_EQ(ask("POST", "/local/uninstall"), "200 {}");
  EXPECT_TRUE(quit_posted());
  EXPECT_TRUE(agent_quitting);
  EXPECT_TRUE(saved().reported_off);
  EXPECT_NE(log().find("monitoring-screen-off reason=uninstall ok=true"), std::string::npos);
  EXPECT_EQ(server_steps(), (std::vector<std::string>{R"(monitoring {"source":"screen","state":"off"})",
                                                      "sync sharing=false"}));
}

// A sync round that starts once the uninstall's own round is done (a nudge that
// waited for the round's lock) must not report monitoring on again.
TEST_F(AgentLocalApiTest, UninstallMarksTheAgentQuittingBeforeItsOffNotice) {
  sign_in();
  // The last round waits (less than the test transport's stall time-out), so
  // the off notice is seen answered while the uninstall is still under way.
  server_->faults().set("POST", "/v1/sync", devserver::Fault::delayed(300ms));
  std::thread uninstall([this] { EXPECT_EQ(ask("POST", "/local/uninstall"), "200 {}"); });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server_steps().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  const bool quitting_once_noticed = agent_quitting;
  uninstall.join();
  EXPECT_TRUE(quitting_once_noticed);

  bool tuning_checked = false;
  sync_round(agent->sync, true, "start", &tuning_checked);
  EXPECT_EQ(server_steps(), (std::vector<std::string>{R"(monitoring {"source":"screen","state":"off"})",
                                                      "sync sharing=false", "sync sharing=true"}));
  EXPECT_TRUE(saved().reported_off);
}

TEST_F(AgentLocalApiTest, StopForUpdateQuitsWithoutANotice) {
  sign_in();
  EXPECT_EQ(ask("POST", "/local/stop-for-update"), "200 {}");
  EXPECT_TRUE(quit_posted());
  EXPECT_TRUE(agent_quitting);
  EXPECT_NE(log().find("agent-stop-for-update"), std::string::npos);
  EXPECT_EQ(server_steps(), std::vector<std::string>{"sync sharing=true"});
}

}  // namespace
}  // namespace wendloft
