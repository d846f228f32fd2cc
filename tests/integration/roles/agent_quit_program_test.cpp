// The real agent's tray and quit flow, driven through its tray's control FIFO
// (a pipe on Windows), with the local server in this test: signed out and in
// (question, Cancel, OK), the deadline of a server that never answers, a second
// agent, an uninstall that the agent answers. On Linux the tray is the headless
// one, which logs what it shows; on Windows the question is a real message box,
// answered as a click does.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/fault.hpp"
#include "platform/data_protection.hpp"
#include "platform/local_pipe.hpp"
#include "support/agent_process_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string PROGRAM = test::AgentProcessFixture::agent_program();
constexpr std::string_view QUESTION = "Quit Wendloft?";

class AgentQuitProgramTest : public test::LocalServerTest {
 protected:
  AgentQuitProgramTest() {
#ifndef _WIN32
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
#endif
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
  // The agent, once its tray takes actions.
  std::unique_ptr<test::BackgroundProgram> start_agent() {
    auto agent = std::make_unique<test::BackgroundProgram>(std::vector<std::string>{PROGRAM});
#ifdef _WIN32
    EXPECT_NE(test::agent_window(agent->pid()), 0u) << "the agent's window never came";
#else
    EXPECT_TRUE(wait_for("tray-status ")) << "the agent's tray never showed";
#endif
    agent_pid_ = agent->pid();
    return agent;
  }
  // One action line to the tray's control FIFO or pipe.
  void tray(const std::string& line) {
    const std::string text = line + "\n";
#ifdef _WIN32
    platform::LocalPipes& pipes = platform::system_local_pipes();
    const std::string name = "wendloft-tray-" + std::to_string(pipes.session_id());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto pipe = pipes.open(name);
    for (; !pipe && std::chrono::steady_clock::now() < deadline; pipe = pipes.open(name))
      std::this_thread::sleep_for(20ms);  // not listening yet, or busy with the last line
    ASSERT_TRUE(pipe) << "the tray's control pipe never answered";
    ASSERT_TRUE((*pipe)->write(text));
    (*pipe)->end_message();
    EXPECT_TRUE((*pipe)->wait_peer_closed(20s));  // read: its message is posted
#else
    const int fd = ::open((home_ / "run" / "wendloft-tray-0").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
#endif
  }
  // Waits until the quit question was asked `times` times in all (on Windows:
  // until its box is open).
  bool wait_for_question(int times) const {
#ifdef _WIN32
    (void)times;
    return test::wait_for_message_boxes(agent_pid_, QUESTION, 1);
#else
    return wait_for("tray-question " + std::string(QUESTION), times);
#endif
  }
  // Answers the open question, as the user does.
  void answer(bool ok) {
#ifdef _WIN32
    const auto boxes = test::message_boxes(agent_pid_, QUESTION);
    ASSERT_EQ(boxes.size(), 1u);
    test::press(boxes[0], ok ? IDOK : IDCANCEL);
    EXPECT_TRUE(test::wait_for_message_boxes(agent_pid_, QUESTION, 0)) << "the question stayed open";
#else
    tray(ok ? "answer ok" : "answer cancel");
#endif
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

#ifdef _WIN32
  test::AgentRegistryEntriesKept registry_kept_;  // the agent writes the session's own
#endif
  test::TempFolder home_;
  test::ScopedEnv local_{"LOCALAPPDATA", (home_ / "local").string()};
#ifndef _WIN32
  test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (home_ / "run").string()};
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (home_ / "config").string()};
  test::ScopedEnv data_home_{"XDG_DATA_HOME", (home_ / "data").string()};
  test::ScopedEnv home_env_{"HOME", home_.path().string()};
  test::ScopedEnv display_{"DISPLAY", std::nullopt};
  test::ScopedEnv session_bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::ScopedEnv system_bus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()};
#endif
  int agent_pid_ = -1;
};

// How many of the two entries, for the user's log-on and for "wendloft:"
// links, are there: the Run value and the URL scheme's key on Windows, desktop
// entries here.
int entries(const fs::path& home) {
#ifdef _WIN32
  (void)home;
  const test::AgentRegistryEntries found = test::read_agent_registry_entries();
  return int{found.run.has_value()} + int{found.scheme.has_value()};
#else
  return int{fs::exists(home / "config" / "autostart" / "wendloft.desktop")} +
         int{fs::exists(home / "data" / "applications" / "wendloft-scheme.desktop")};
#endif
}

TEST_F(AgentQuitProgramTest, SignedOutQuitEndsAtOnceWithoutAQuestionOrAServerCall) {
  auto agent = start_agent();
#ifndef _WIN32
  EXPECT_EQ(count("tray-status Wendloft: not signed in"), 1);
#endif
  test::BackgroundProgram second({PROGRAM});  // finds the lock taken and ends
  EXPECT_EQ(test::exit_code(second.wait_for(test::PROGRAM_END_LIMIT)), 0);

  tray("nonsense");
  tray("answer ok");  // no question is open
  tray("command 2");
  // It ends by itself: no question waits for an answer.
  EXPECT_EQ(test::exit_code(agent->wait_for(test::PROGRAM_END_LIMIT)), 0);
  EXPECT_EQ(count("agent-quit"), 1);
  EXPECT_EQ(count("tray-question"), 0);
  EXPECT_EQ(count("agent-start"), 1);
  EXPECT_TRUE(server_requests("/v1/monitoring").empty());
}

TEST_F(AgentQuitProgramTest, SignedInQuitAsksCancelKeepsItRunningOkSendsTheNoticeAndALastRound) {
  sign_in();
  auto agent = start_agent();
  tray("command 2");
  ASSERT_TRUE(wait_for_question(1));
  tray("command 2");  // the question is open: nothing more
  answer(false);
  tray("command 2");
  ASSERT_TRUE(wait_for_question(2));
  EXPECT_FALSE(agent->wait_for(0ms).has_value());
  EXPECT_EQ(count("agent-quit"), 0);

  answer(true);
  EXPECT_EQ(test::exit_code(agent->wait_for(test::PROGRAM_END_LIMIT)), 0);
#ifndef _WIN32
  EXPECT_EQ(count("tray-question"), 2);
#endif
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

#ifndef _WIN32
// Linux only: it waits out the 20 s deadline, too long for the Windows run, where
// cases that start the agent take turns (the deadline is the same timer of the
// agent window there, whose timers the Windows backend's own tests cover).
TEST_F(AgentQuitProgramTest, AServerThatNeverAnswersCannotKeepTheAgentPastTheDeadline) {
  sign_in();
  auto agent = start_agent();
  server_->faults().set("POST", "/v1/monitoring", devserver::Fault::delayed(60s));
  tray("command 2");
  ASSERT_TRUE(wait_for_question(1));
  const auto confirmed = std::chrono::steady_clock::now();
  answer(true);
  EXPECT_EQ(test::exit_code(agent->wait_for(40s)), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - confirmed, 19s);
  const std::string text = log();
  const auto deadline = text.find("quit-deadline");
  ASSERT_NE(deadline, std::string::npos);
  EXPECT_NE(text.find("agent-quit", deadline), std::string::npos);
}
#endif

TEST_F(AgentQuitProgramTest, AnUninstallTheAgentAnswersWaitsForItsEndAndRemovesTheEntries) {
  sign_in();
  auto agent = start_agent();
  ASSERT_EQ(entries(home_.path()), 2);
  EXPECT_EQ(test::run_program({PROGRAM, "--uninstall"}).exit_code, 0);
  EXPECT_EQ(test::exit_code(agent->wait_for(5s)), 0);  // it had ended before the run did
  EXPECT_EQ(count("uninstalled"), 1);
  EXPECT_EQ(count("monitoring-screen-off reason=uninstall-direct"), 0);
  EXPECT_EQ(count("agent-quit"), 1);
  EXPECT_EQ(entries(home_.path()), 0);
}

}  // namespace
}  // namespace wendloft
