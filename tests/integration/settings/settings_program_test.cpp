// The real wendloft --settings on a test's own X screen, with private runtime,
// data and configuration folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "core/pipe/pipe_transport.hpp"
#include "platform/foreground_window.hpp"
#include "platform/instance_lock.hpp"
#include "platform/top_level_windows.hpp"
#include "support/child_process.hpp"
#include "support/recording_opener.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft";
constexpr std::uint32_t kPageBackground = 0xFBF7F0;  // the page's light background

// How long a run that should end is given: a cold start loads some two hundred
// libraries, which on a busy machine can take many seconds. The wait ends as
// soon as the program does.
constexpr std::chrono::seconds kExitLimit{60};

template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class SettingsProgramTest : public ::testing::Test {
 protected:
  SettingsProgramTest() {
    test::become_subreaper();  // an agent the settings process starts is ours to stop
    for (const char* folder : {"run", "local", "home", "config", "data"})
      std::filesystem::create_directories(base_ / folder);
    ::chmod((base_ / "run").c_str(), 0700);
    own_children_ = test::child_process_ids();  // the X server
  }

  // The agent, and anything else the programs left, stopped by its id: also a settings
  // run the agent started, which, outliving it, would start an agent of its own that
  // stays on after this test and shows its window on a later test's screen.
  ~SettingsProgramTest() override { test::stop_children_except(own_children_); }

  std::vector<platform::TitledWindow> settings_windows() { return windows_->find_titled("Wendloft"); }

  std::string log_text() { return test::read_file(base_ / "local" / "Wendloft" / "wendloft.log"); }

  bool page_painted(const platform::DesktopRect& rect) {
    for (const std::uint32_t pixel : screen_.read_pixels(rect.left, rect.top, 200, 100))
      if (pixel == kPageBackground) return true;
    return false;
  }

  test::X11Screen screen_{"1280x1024x24"};
  test::TempFolder base_;
  test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (base_ / "run").string()};
  test::ScopedEnv local_{"LOCALAPPDATA", (base_ / "local").string()};
  test::ScopedEnv home_{"HOME", (base_ / "home").string()};
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (base_ / "config").string()};
  test::ScopedEnv data_{"XDG_DATA_HOME", (base_ / "data").string()};
  test::RecordingOpener opener_;
  std::unique_ptr<platform::TopLevelWindows> windows_ = platform::open_top_level_windows();
  std::vector<int> own_children_;
};

TEST_F(SettingsProgramTest, ShowsOneWindowOnceStartsTheAgentAndEndsWithZeroOnClose) {
  test::BackgroundProgram settings({kProgram, "--settings"});
  ASSERT_TRUE(wait_until([&] { return settings_windows().size() == 1; })) << "no settings window came";
  const platform::TitledWindow window = settings_windows().front();
  EXPECT_EQ(window.process_id, static_cast<std::uint32_t>(settings.pid()));
  const auto rect = platform::create_window_system()->window_rect(window.handle);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->right - rect->left, 560);
  EXPECT_EQ(rect->bottom - rect->top, 780);
  EXPECT_TRUE(wait_until([&] { return log_text().find("agent-start") != std::string::npos; }))
      << "no agent was started";

  ASSERT_TRUE(wait_until([&] { return page_painted(*rect); })) << "the page never painted";
  struct stat web_data {};
  ASSERT_EQ(::stat((base_ / "local" / "Wendloft" / "WebView2").c_str(), &web_data), 0);
  EXPECT_EQ(web_data.st_mode & 0777, 0700u) << "the web view's data is open to others";
  const std::filesystem::path shot = std::filesystem::path(WENDLOFT_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(shot);
  const auto saved = test::run_program({"import", "-display", screen_.name(), "-window",
                                        fmt::format("{:#x}", window.handle), (shot / "settings-window.png").string()});
  EXPECT_EQ(saved.exit_code, 0);

  // A second run, also for the reports page, only restores and raises the first window.
  screen_.unmap_window(window.handle);
  test::BackgroundProgram second({kProgram, "--settings", "--reports"});
  EXPECT_EQ(test::exit_code(second.wait_for(kExitLimit)), 0);
  EXPECT_EQ(settings_windows().size(), 1u);
  EXPECT_TRUE(wait_until([&] { return screen_.is_viewable(window.handle); })) << "the hidden window was not restored";
  EXPECT_EQ(settings.wait_for(std::chrono::milliseconds(0)), std::nullopt);

  // The installer's hand-off closes it.
  EXPECT_EQ(test::run_program({kProgram, "--stop-for-update"}).exit_code, 0);
  EXPECT_EQ(test::exit_code(settings.wait_for(kExitLimit)), 0);
  EXPECT_TRUE(wait_until([&] { return settings_windows().empty(); }));
  EXPECT_TRUE(opener_.calls().empty());
  // The agent it started holds no copy of the settings lock: the next run gets it.
  EXPECT_EQ(test::run_program({"flock", "-n", (base_ / "run" / "TessarnSettings.lock").string(), "true"}).exit_code, 0);
}

TEST_F(SettingsProgramTest, ASecondRunWithoutAVisibleWindowExitsQuietly) {
  // The settings lock held by a first run whose window is not up (yet).
  test::BackgroundProgram holder({"/usr/bin/flock", (base_ / "run" / "TessarnSettings.lock").string(), "sleep", "30"});
  ASSERT_TRUE(wait_until([&] {
    return test::run_program({"flock", "-n", (base_ / "run" / "TessarnSettings.lock").string(), "true"}).exit_code != 0;
  }));
  test::BackgroundProgram second({kProgram, "--settings"});
  EXPECT_EQ(test::exit_code(second.wait_for(kExitLimit)), 0);
  EXPECT_TRUE(settings_windows().empty());
  EXPECT_EQ(log_text().find("agent-start"), std::string::npos) << "a second run started an agent";
}

TEST_F(SettingsProgramTest, ACloseWhileARequestWaitsForTheAgentStillEndsWithZero) {
  // An agent holds its lock and answers on its socket, but never in time.
  auto agent_lock = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(agent_lock && agent_lock->lock);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> asked;
  bool release = false;
  PipeService service;
  service.route = [&](const Request& request) {
    std::unique_lock lock(mutex);
    asked.push_back(request.method + " " + request.path);
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    return Response{200, json::Value::object(), false};
  };
  std::jthread agent([&](std::stop_token stop) { pipe_server(platform::system_local_pipes(), service, stop); });

  test::BackgroundProgram settings({kProgram, "--settings"});
  ASSERT_TRUE(wait_until([&] { return settings_windows().size() == 1; })) << "no settings window came";
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return !asked.empty(); }))
        << "the page never asked the agent";
    EXPECT_EQ(asked.front(), "GET /local/status");
  }
  windows_->post_close(settings_windows().front().handle);
  // Well within the 30 s the request is held, so a close stuck behind it still fails.
  EXPECT_EQ(test::exit_code(settings.wait_for(std::chrono::seconds(20))), 0);
  EXPECT_EQ(log_text().find("agent-start"), std::string::npos) << "an agent was started beside a running one";
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
}

}  // namespace
}  // namespace wendloft
