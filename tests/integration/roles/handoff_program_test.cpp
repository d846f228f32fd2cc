// The real wendloft's hand-off runs against the local server, with an agent
// stood in for by a pipe server in this test (or none), on temporary folders.
// On Windows the stand-in serves the session's real pipe name and the entries
// are the user's own registry values (the test puts them back as it found them).
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "core/json/writer.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "platform/instance_lock.hpp"
#include "platform/user_registry.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#ifdef _WIN32
#include "support/agent_registry_entries_windows.hpp"
#endif

namespace wendloft {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string PROGRAM = std::string(WENDLOFT_BIN_DIR) + "/wendloft";
constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class HandoffProgramTest : public test::LocalServerTest {
 protected:
  HandoffProgramTest()
      : local_("LOCALAPPDATA", (home_ / "local").string()), runtime_("XDG_RUNTIME_DIR", (home_ / "run").string()),
        config_("XDG_CONFIG_HOME", (home_ / "config").string()), data_home_("XDG_DATA_HOME", (home_ / "share").string()),
        home_env_("HOME", home_.path().string()), display_("DISPLAY", std::nullopt),
        system_bus_("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()),
        session_bus_("DBUS_SESSION_BUS_ADDRESS", std::nullopt) {
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
    service_.route = [this](const Request& request) {
      std::lock_guard lock(mutex_);
      if (request.path != "/probe") requests_.push_back(request);
      return Response{answer_status_, json::Value::null_value()};
    };
  }
  ~HandoffProgramTest() override {
    agent_.request_stop();
    if (agent_.joinable()) agent_.join();
  }

  // An agent that answers every request with `answer_status_`.
  void start_agent() {
    agent_ = std::jthread([this](std::stop_token stop) { pipe_server(platform::system_local_pipes(), service_, stop); });
    for (int i = 0; i < 500 && !pipe_request(platform::system_local_pipes(), {"GET", "/probe", std::nullopt}); ++i)
      std::this_thread::sleep_for(5ms);
  }
  std::vector<Request> agent_requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A signed-in device's saved files: state with this server, sealed token, queue.
  void save_signed_in_files() {
    const std::string token = register_account("ada");
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    state.onboarding_complete = true;
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), token));
  }
  void write_entries() {
    ASSERT_TRUE(platform::user_registry().write_string(RUN_KEY, "Wendloft", "\"" + PROGRAM + "\"").has_value());
    ASSERT_TRUE(platform::user_registry().write_string("Software\\Classes\\wendloft", std::nullopt, "URL:Wendloft"));
  }
#ifdef _WIN32
  bool start_entry_present() const { return test::read_agent_registry_entries().run.has_value(); }
  bool scheme_entry_present() const { return test::read_agent_registry_entries().scheme.has_value(); }
#else
  bool start_entry_present() const { return fs::exists(home_ / "config" / "autostart" / "wendloft.desktop"); }
  bool scheme_entry_present() const { return fs::exists(home_ / "share" / "applications" / "wendloft-scheme.desktop"); }
#endif
  fs::path data() const { return home_ / "local" / "Wendloft"; }
  std::string log() const { return fs::exists(data() / "wendloft.log") ? test::read_file(data() / "wendloft.log") : ""; }
  std::vector<devserver::RecordedRequest> server_requests(std::string_view target) const {
    std::vector<devserver::RecordedRequest> found;
    for (auto& request : server_->requests())
      if (request.target == target) found.push_back(request);
    return found;
  }

#ifdef _WIN32
  test::AgentRegistryEntriesKept registry_kept_;
#endif
  test::TempFolder home_;
  test::ScopedEnv local_, runtime_, config_, data_home_, home_env_, display_, system_bus_, session_bus_;
  PipeService service_;
  std::uint16_t answer_status_ = 200;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::jthread agent_;
};

TEST_F(HandoffProgramTest, UninstallWithNoAgentAndNothingSavedOnlyRemovesTheEntries) {
  write_entries();
  ASSERT_TRUE(start_entry_present());
  ASSERT_TRUE(scheme_entry_present());
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall"}).exit_code, 0);
  EXPECT_FALSE(start_entry_present());
  EXPECT_FALSE(scheme_entry_present());
  EXPECT_EQ(log().find("monitoring-screen-off"), std::string::npos);
  EXPECT_NE(log().find("uninstalled"), std::string::npos);
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(HandoffProgramTest, UninstallWithNoAgentReportsMonitoringOffFromTheSavedFiles) {
  save_signed_in_files();
  write_entries();
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall"}).exit_code, 0);

  const auto notices = server_requests("/v1/monitoring");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].body.find(R"("source":"screen")"), std::string::npos);
  EXPECT_NE(notices[0].body.find(R"("state":"off")"), std::string::npos);
  const auto syncs = server_requests("/v1/sync");
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_NE(syncs[0].body.find(R"("sharing":false)"), std::string::npos);
  const std::string text = log();
  const auto notice = text.find("monitoring-screen-off reason=uninstall-direct ok=true");
  ASSERT_NE(notice, std::string::npos) << text;
  EXPECT_NE(text.find("uninstalled", notice), std::string::npos);
  EXPECT_TRUE(fs::exists(data() / "state.json"));
  EXPECT_TRUE(fs::exists(data() / "token.bin"));
  EXPECT_FALSE(start_entry_present());
}

TEST_F(HandoffProgramTest, UninstallAnsweredEvenWithAnErrorWaitsForTheAgentAndSendsNothingItself) {
  save_signed_in_files();
  write_entries();
  answer_status_ = 500;
  start_agent();
  // The agent's lock, let go a little later, as an agent that ends would.
  auto lock = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(lock && lock->outcome == platform::InstanceLockOutcome::taken);
  std::jthread release([&] {
    std::this_thread::sleep_for(400ms);
    lock->lock.reset();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall"}).exit_code, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);

  const auto requests = agent_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/local/uninstall");
  EXPECT_TRUE(server_requests("/v1/monitoring").empty());
  EXPECT_FALSE(start_entry_present());
  EXPECT_NE(log().find("uninstalled"), std::string::npos);
  EXPECT_EQ(log().find("agent-exit-timeout"), std::string::npos);
}

TEST_F(HandoffProgramTest, StopForUpdateAsksTheAgentAndKeepsTheEntries) {
  write_entries();
  start_agent();
  EXPECT_EQ(test::run_program({PROGRAM, "--stop-for-update"}).exit_code, 0);
  const auto requests = agent_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/local/stop-for-update");
  EXPECT_TRUE(start_entry_present());
  EXPECT_EQ(log(), "");
}

TEST_F(HandoffProgramTest, CallbackIsDeliveredToTheAgentWholeAndNeverLogged) {
  // Whole: also the characters that Windows' ANSI code page has not.
  const std::string callback = "wendloft://auth?code=secret-code&state=s1-\u03a9\u03bc\u6570";
  start_agent();
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall", callback}).exit_code, 0);
  const auto requests = agent_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/local/auth-callback");
  ASSERT_TRUE(requests[0].body.has_value());
  EXPECT_EQ(json::to_compact(*requests[0].body), R"({"url":")" + callback + R"("})");
  EXPECT_NE(log().find("auth-handoff delivered=true"), std::string::npos);
  EXPECT_EQ(log().find("secret-code"), std::string::npos);
  EXPECT_EQ(log().find("uninstalled"), std::string::npos);
}

TEST_F(HandoffProgramTest, CallbackWithNoAgentIsLoggedAsNotDelivered) {
  EXPECT_EQ(test::run_program({PROGRAM, "wendloft:"}).exit_code, 0);
  EXPECT_NE(log().find("auth-handoff delivered=false"), std::string::npos);
}

}  // namespace
}  // namespace wendloft
