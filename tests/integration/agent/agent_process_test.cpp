// The agent as its own process on a test's X11 screen: single instance, the
// entries it registers, its scan thread's lines, and its end at SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "platform/instance_lock.hpp"
#include "support/agent_process_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kAgent = test::AgentProcessFixture::agent_program();

// A private X11 screen showing a solid window.
class AgentProcessTest : public test::AgentProcessFixture {
 protected:
  AgentProcessTest() { screen.fill(200, 150, 600, 400, 0xeeeeee); }

  static std::string read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // A signed-in, onboarded user of the local server.
  void sign_in(std::optional<double> sample_interval_seconds = std::nullopt) {
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, url("")};
    state.onboarding_complete = true;
    state.developer.sample_interval_seconds = sample_interval_seconds;
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), register_account("agent-user")));
  }
  // The names of the process's threads.
  static std::vector<std::string> thread_names(int pid) {
    std::vector<std::string> names;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
      std::string name = read(task.path() / "comm");
      if (!name.empty() && name.back() == '\n') name.pop_back();
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(AgentProcessTest, SignedOutItPausesIsTheOnlyAgentAndEndsAtSigterm) {
  auto agent = start();
  ASSERT_TRUE(wait_for("scan-paused signed out"));
  EXPECT_TRUE(std::regex_search(log(), std::regex("agent-start version=0\\.3\\.2 os=.+ signed_in=false")));
  EXPECT_EQ(count("scanner-ready ocr="), 1);

  // The lock the settings and hand-off runs look for while an agent runs.
  auto lock = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->outcome, platform::InstanceLockOutcome::held_elsewhere);
  test::BackgroundProgram second({kAgent});
  EXPECT_EQ(test::exit_code(second.wait_for(10s)), 0);
  EXPECT_EQ(count("agent-start"), 1);

  // The entries name this executable.
  const std::string autostart = read(home / "config" / "autostart" / "wendloft.desktop");
  EXPECT_NE(autostart.find("Exec=" + fs::canonical(kAgent).string() + "\n"), std::string::npos) << autostart;
  const std::string scheme = read(home / "data" / "applications" / "wendloft-scheme.desktop");
  EXPECT_NE(scheme.find("Exec=" + fs::canonical(kAgent).string() + " %u\n"), std::string::npos) << scheme;
  EXPECT_NE(read(home / "config" / "mimeapps.list").find("x-scheme-handler/wendloft=wendloft-scheme.desktop"),
            std::string::npos);

  EXPECT_EQ(test::exit_code(agent->stop(SIGTERM)), 0);
  EXPECT_EQ(count("agent-quit signal=TERM"), 1);
}

TEST_F(AgentProcessTest, SignedInItCapturesTheScreenFromALowPriorityScanThread) {
  sign_in();
  auto agent = start();
  ASSERT_TRUE(wait_for("capturing=true"));
  EXPECT_EQ(count("signed_in=true"), 1);
  EXPECT_EQ(count("scan-paused"), 0);

  const std::vector<std::string> names = thread_names(agent->pid());
  EXPECT_NE(std::find(names.begin(), names.end(), "scan"), names.end());
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(agent->pid()) + "/task")) {
    if (read(task.path() / "comm") != "scan\n") continue;
    std::istringstream stat(read(task.path() / "stat").substr(read(task.path() / "stat").rfind(')') + 2));
    std::vector<std::string> fields{std::istream_iterator<std::string>(stat), {}};
    // Niceness (field 19 of the stat line): ten above the niceness the agent was started with.
    const int started_with = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(fields.at(16), std::to_string(std::min(started_with + 10, 19)));
  }

  EXPECT_EQ(test::exit_code(agent->stop(SIGINT)), 0);
  EXPECT_EQ(count("agent-quit signal=INT"), 1);
  // The files it keeps still read whole.
  const State after = load_state(data() / "state.json");
  EXPECT_EQ(after.server, (ServerConfig{ServerMode::selfHosted, url("")}));
  EXPECT_TRUE(after.onboarding_complete);
  EXPECT_EQ(count("state-read-failed"), 0);
  EXPECT_FALSE(fs::exists(data() / "queue.json") && load_queue(data() / "queue.json").damaged_file_in_place);
}

TEST_F(AgentProcessTest, AfterAMinuteTheStatsLineShowsTicksAtTheFiveSecondInterval) {
  sign_in();
  auto agent = start();
  ASSERT_TRUE(wait_for("capturing=true"));
  ASSERT_TRUE(wait_for(" stats ", 80s));
  std::smatch ticks;
  const std::string all = log();
  ASSERT_TRUE(std::regex_search(all, ticks, std::regex(" stats secs=(\\d+) .* ticks=(\\d+) .*interval=5s")));
  EXPECT_GE(std::stoi(ticks[1]), 60);
  // One tick every 5 s: 12 in the minute, give or take one at either end.
  EXPECT_GE(std::stoi(ticks[2]), 11);
  EXPECT_LE(std::stoi(ticks[2]), 13);
  EXPECT_EQ(test::exit_code(agent->stop(SIGHUP)), 0);
  EXPECT_EQ(count("agent-quit signal=HUP"), 1);
}

TEST_F(AgentProcessTest, WithoutADisplayItRunsOnAndStopsCapturingAfterThreeTicks) {
  sign_in(1.0);
  test::ScopedEnv no_display("DISPLAY", std::nullopt);
  auto agent = start();
  ASSERT_TRUE(wait_for("capturing=false"));
  EXPECT_LT(log().find("capturing=true"), log().find("capturing=false"));
  EXPECT_EQ(agent->wait_for(0ms), std::nullopt);  // still running
}

}  // namespace
}  // namespace wendloft

namespace wendloft {
namespace {

TEST_F(AgentProcessTest, WithoutAPrivateRuntimeFolderNoLockCanBeHadAndItEnds) {
  fs::permissions(home / "run", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  test::BackgroundProgram agent({kAgent});
  EXPECT_EQ(test::exit_code(agent.wait_for(10s)), 1);
  EXPECT_EQ(count("agent-lock-failed"), 1);
  EXPECT_EQ(count("agent-start"), 0);
}

}  // namespace
}  // namespace wendloft
