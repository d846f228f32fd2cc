// The real agent's tray and quit flow, driven through its control FIFO, with
// the local server in this test: signed out and in (question, Cancel, OK), the
// deadline of a server that never answers, a second agent, an uninstall that
// the agent answers.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/fault.hpp"
#include "platform/data_protection.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string PROGRAM = std::string(WENDLOFT_BIN_DIR) + "/wendloft";

class AgentQuitProgramTest : public test::LocalServerTest {
 protected:
  AgentQuitProgramTest() {
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
  }
  ~AgentQuitProgramTest() override {
    if (HasFailure()) std::cerr << "agent log:\n" << log();
  }

  fs::path data() const { return home_ / "local" / "Wendloft"; }
  std::string log() const { return fs::exists(data() / "wendloft.log") ? test::read_file(data() / "wendloft.log") : ""; }
  int count(std::string_view text) const {
    const std::string all = log();
    int found = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found;
  }
  bool wait_for(std::string_view text, int times = 1, std::chrono::milliseconds limit = 20s) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count(text) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  std::unique_ptr<test::BackgroundProgram> start_agent() {
    auto agent = std::make_unique<test::BackgroundProgram>(std::vector<std::string>{PROGRAM});
    EXPECT_TRUE(wait_for("tray-status ")) << "the agent's tray never showed";
    return agent;
  }
  // One action line to the tray's control FIFO.
  void tray(const std::string& line) {
    const int fd = ::open((home_ / "run" / "wendloft-tray-0").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  void sign_in() {
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    state.onboarding_complete = true;
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), register_account("quitter")));
  }
  std::vector<devserver::RecordedRequest> server_requests(std::string_view target) const {
    std::vector<devserver::RecordedRequest> found;
    for (auto& request : server_->requests())
      if (request.target == target) found.push_back(request);
    return found;
  }

  test::TempFolder home_;
  test::ScopedEnv local_{"LOCALAPPDATA", (home_ / "local").string()};
  test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (home_ / "run").string()};
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (home_ / "config").string()};
  test::ScopedEnv data_home_{"XDG_DATA_HOME", (home_ / "data").string()};
  test::ScopedEnv home_env_{"HOME", home_.path().string()};
  test::ScopedEnv display_{"DISPLAY", std::nullopt};
  test::ScopedEnv session_bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::ScopedEnv system_bus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()};
};

TEST_F(AgentQuitProgramTest, SignedOutQuitEndsAtOnceWithoutAQuestionOrAServerCall) {
  auto agent = start_agent();
  EXPECT_EQ(count("tray-status Wendloft: not signed in"), 1);
  test::BackgroundProgram second({PROGRAM});  // finds the lock taken and ends
  EXPECT_EQ(test::exit_code(second.wait_for(10s)), 0);

  tray("nonsense");
  tray("answer ok");  // no question is open
  tray("command 2");
  EXPECT_EQ(test::exit_code(agent->wait_for(10s)), 0);
  EXPECT_EQ(count("agent-quit"), 1);
  EXPECT_EQ(count("tray-question"), 0);
  EXPECT_EQ(count("agent-start"), 1);
  EXPECT_TRUE(server_requests("/v1/monitoring").empty());
}

TEST_F(AgentQuitProgramTest, SignedInQuitAsksCancelKeepsItRunningOkSendsTheNoticeAndALastRound) {
  sign_in();
  auto agent = start_agent();
  tray("command 2");
  ASSERT_TRUE(wait_for("tray-question Quit Wendloft?"));
  tray("command 2");  // the question is open: nothing more
  tray("answer cancel");
  tray("command 2");
  ASSERT_TRUE(wait_for("tray-question Quit Wendloft?", 2));
  EXPECT_FALSE(agent->wait_for(0ms).has_value());
  EXPECT_EQ(count("agent-quit"), 0);

  tray("answer ok");
  EXPECT_EQ(test::exit_code(agent->wait_for(20s)), 0);
  EXPECT_EQ(count("tray-question"), 2);
  EXPECT_EQ(count("agent-quit"), 1);
  EXPECT_EQ(count("quit-deadline"), 0);
  bool off = false;
  for (const auto& notice : server_requests("/v1/monitoring"))
    off = off || notice.body.find(R"("state":"off")") != std::string::npos;
  EXPECT_TRUE(off);
  bool last_round = false;
  for (const auto& sync : server_requests("/v1/sync"))
    last_round = last_round || sync.body.find(R"("sharing":false)") != std::string::npos;
  EXPECT_TRUE(last_round);
  EXPECT_TRUE(load_state(data() / STATE_FILE).reported_off);
}

TEST_F(AgentQuitProgramTest, AServerThatNeverAnswersCannotKeepTheAgentPastTheDeadline) {
  sign_in();
  auto agent = start_agent();
  server_->faults().set("POST", "/v1/monitoring", devserver::Fault::delayed(60s));
  tray("command 2");
  ASSERT_TRUE(wait_for("tray-question"));
  const auto confirmed = std::chrono::steady_clock::now();
  tray("answer ok");
  EXPECT_EQ(test::exit_code(agent->wait_for(40s)), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - confirmed, 19s);
  const std::string text = log();
  const auto deadline = text.find("quit-deadline");
  ASSERT_NE(deadline, std::string::npos);
  EXPECT_NE(text.find("agent-quit", deadline), std::string::npos);
}

TEST_F(AgentQuitProgramTest, AnUninstallTheAgentAnswersWaitsForItsEndAndRemovesTheEntries) {
  sign_in();
  auto agent = start_agent();
  ASSERT_TRUE(fs::exists(home_ / "config" / "autostart" / "wendloft.desktop"));
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall"}).exit_code, 0);
  EXPECT_EQ(test::exit_code(agent->wait_for(5s)), 0);  // it had ended before the run did
  EXPECT_EQ(count("uninstalled"), 1);
  EXPECT_EQ(count("monitoring-screen-off reason=uninstall-direct"), 0);
  EXPECT_EQ(count("agent-quit"), 1);
  EXPECT_FALSE(fs::exists(home_ / "config" / "autostart" / "wendloft.desktop"));
  EXPECT_FALSE(fs::exists(home_ / "data" / "applications" / "wendloft-scheme.desktop"));
}

}  // namespace
}  // namespace wendloft
