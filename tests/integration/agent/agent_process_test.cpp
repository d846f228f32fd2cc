// The agent as its own process, as the user's session runs it: single instance,
// the entries it registers, its scan thread, and its end when the session asks.
// On Linux it looks at a test's X11 screen; under Wine it has no desktop
// duplication, so its captures fail.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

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

class AgentProcessTest : public test::AgentProcessFixture {
 protected:
#ifndef _WIN32
  // A private X11 screen showing a solid window.
  AgentProcessTest() { screen.fill(200, 150, 600, 400, 0xeeeeee); }
#endif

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
  // The entries for the user's log-on and the "wendloft:" links name this
  // executable: the Run value and URL scheme on Windows, the autostart and
  // scheme-handler desktop entries here.
  void expect_entries_naming_the_agent() {
#ifdef _WIN32
    const std::string exe = '"' + test::program_beside_this_one("wendloft.exe") + '"';
    EXPECT_EQ(test::read_agent_registry_entries(),
              (test::AgentRegistryEntries{.run = exe,
                                          .old_run = std::nullopt,
                                          .scheme = "URL:Wendloft",
                                          .scheme_protocol = "",
                                          .icon = exe + ",0",
                                          .command = exe + " \"%1\""}));
#else
    const std::string autostart = read(home / "config" / "autostart" / "wendloft.desktop");
    EXPECT_NE(autostart.find("Exec=" + fs::canonical(kAgent).string() + "\n"), std::string::npos) << autostart;
    const std::string scheme = read(home / "data" / "applications" / "wendloft-scheme.desktop");
    EXPECT_NE(scheme.find("Exec=" + fs::canonical(kAgent).string() + " %u\n"), std::string::npos) << scheme;
    EXPECT_NE(read(home / "config" / "mimeapps.list").find("x-scheme-handler/wendloft=wendloft-scheme.desktop"),
              std::string::npos);
#endif
  }
  // The agent's thread "scan" runs below the agent's other work: on Windows at
  // the lowest normal thread priority in a below-normal process; here ten
  // steps of niceness above the one the agent was started with.
  static void expect_a_low_priority_scan_thread(int pid) {
#ifdef _WIN32
    EXPECT_EQ(test::priority_class(pid), static_cast<std::uint32_t>(BELOW_NORMAL_PRIORITY_CLASS));
    int scan_threads = 0;
    for (const auto& thread : test::thread_figures(pid)) {
      if (thread.name != "scan") continue;
      ++scan_threads;
      EXPECT_EQ(thread.priority, THREAD_PRIORITY_LOWEST);
    }
    EXPECT_EQ(scan_threads, 1);
#else
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    int scan_threads = 0;
    for (const auto& task : fs::directory_iterator(tasks)) {
      if (read(task.path() / "comm") != "scan\n") continue;
      ++scan_threads;
      const std::string stat = read(task.path() / "stat");
      std::istringstream fields_text(stat.substr(stat.rfind(')') + 2));
      std::vector<std::string> fields{std::istream_iterator<std::string>(fields_text), {}};
      // Niceness is field 19 of the stat line.
      const int started_with = getpriority(PRIO_PROCESS, 0);
      EXPECT_EQ(fields.at(16), std::to_string(std::min(started_with + 10, 19)));
    }
    EXPECT_EQ(scan_threads, 1);
#endif
  }
};

TEST_F(AgentProcessTest, SignedOutItPausesIsTheOnlyAgentAndEndsAtTheSessionsStop) {
  auto agent = start();
  ASSERT_TRUE(wait_for("scan-paused signed out"));
  EXPECT_TRUE(std::regex_search(log(), std::regex("agent-start version=0\\.3\\.2 os=.+ signed_in=false")));
  EXPECT_EQ(count("scanner-ready ocr="), 1);

  // The lock the settings and hand-off runs look for while an agent runs.
  auto lock = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->outcome, platform::InstanceLockOutcome::held_elsewhere);
  test::BackgroundProgram second({kAgent});
  EXPECT_EQ(test::exit_code(second.wait_for(test::PROGRAM_END_LIMIT)), 0);
  EXPECT_EQ(count("agent-start"), 1);

  expect_entries_naming_the_agent();

  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::terminate), 0);
  EXPECT_EQ(count("agent-quit signal=TERM"), 1);
}

// Under Wine the first tick's capture fails, which counts as capturing until
// three ticks in a row have failed.
TEST_F(AgentProcessTest, SignedInItCapturesTheScreenFromALowPriorityScanThread) {
  sign_in();
  auto agent = start();
  ASSERT_TRUE(wait_for("capturing=true"));
  EXPECT_EQ(count("signed_in=true"), 1);
  EXPECT_EQ(count("scan-paused"), 0);
  expect_a_low_priority_scan_thread(agent->pid());

  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::interrupt), 0);
  EXPECT_EQ(count("agent-quit signal=INT"), 1);
  // The files it keeps still read whole.
  const State after = load_state(data() / "state.json");
  EXPECT_EQ(after.server, (ServerConfig{ServerMode::selfHosted, url("")}));
  EXPECT_TRUE(after.onboarding_complete);
  EXPECT_EQ(count("state-read-failed"), 0);
  EXPECT_FALSE(fs::exists(data() / "queue.json") && load_queue(data() / "queue.json").damaged_file_in_place);
}

#ifndef _WIN32
// Linux only: it waits more than a minute for the line, too long for the Windows
// run, where cases that start the agent take turns.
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
  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::hang_up), 0);
  EXPECT_EQ(count("agent-quit signal=HUP"), 1);
}
#endif

// Without a display here; under Wine, without desktop duplication.
TEST_F(AgentProcessTest, WithoutADisplayItRunsOnAndStopsCapturingAfterThreeTicks) {
  sign_in(1.0);
#ifndef _WIN32
  test::ScopedEnv no_display("DISPLAY", std::nullopt);
#endif
  auto agent = start();
  ASSERT_TRUE(wait_for("capturing=false"));
  EXPECT_LT(log().find("capturing=true"), log().find("capturing=false"));
  EXPECT_EQ(agent->wait_for(0ms), std::nullopt);  // still running
#ifdef _WIN32
  // A closing console ends it as well (SIGHUP's counterpart).
  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::hang_up), 0);
  EXPECT_EQ(count("agent-quit signal=HUP"), 1);
#endif
}

#ifdef _WIN32
// The session's name "Local\TessarnAgent" held by something that is no mutex.
TEST_F(AgentProcessTest, WhenTheLockNameIsTakenByAnotherKindOfObjectNoLockCanBeHadAndItEnds) {
  const HANDLE squatter = ::CreateEventW(nullptr, TRUE, FALSE, L"Local\\TessarnAgent");
  ASSERT_NE(squatter, nullptr);
  test::BackgroundProgram agent({kAgent});
  EXPECT_EQ(test::exit_code(agent.wait_for(test::PROGRAM_END_LIMIT)), 1);
  ::CloseHandle(squatter);
  EXPECT_EQ(count("agent-lock-failed CreateMutexW"), 1);
  EXPECT_EQ(count("agent-start"), 0);
}
#else
TEST_F(AgentProcessTest, WithoutAPrivateRuntimeFolderNoLockCanBeHadAndItEnds) {
  fs::permissions(home / "run", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  test::BackgroundProgram agent({kAgent});
  EXPECT_EQ(test::exit_code(agent.wait_for(10s)), 1);
  EXPECT_EQ(count("agent-lock-failed"), 1);
  EXPECT_EQ(count("agent-start"), 0);
}
#endif

}  // namespace
}  // namespace wendloft
