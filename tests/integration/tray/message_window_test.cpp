// The agent window's loop on GLib and the headless tray with its control FIFO,
// on a real main loop, real threads, a real signalfd and a real FIFO.
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/message_window.hpp"
#include "platform/tray.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using platform::WindowMessage;

constexpr std::uint32_t CALLBACK_MESSAGE = platform::WM_APP + 1;
constexpr std::uint32_t ANSWER_MESSAGE = platform::WM_APP + 6;
constexpr std::uint32_t SHELL_RESTART = 0xC000;
constexpr platform::TrayMessages MESSAGES{CALLBACK_MESSAGE, ANSWER_MESSAGE, SHELL_RESTART};

// Runs the loop until `done` or a safety time-out, so a failing test never hangs.
void run_until_quit(platform::MessageWindow& window) {
  const guint guard = g_timeout_add(10'000, [](gpointer data) {
    static_cast<platform::MessageWindow*>(data)->post_quit();
    return G_SOURCE_REMOVE;
  }, &window);
  window.run();
  g_source_remove(guard);
}

TEST(MessageWindow, PostsFromAnyThreadArriveInOrderAndDestroyEndsThem) {
  std::vector<std::uint32_t> seen;
  std::unique_ptr<platform::MessageWindow> window;
  window = platform::create_message_window([&](const WindowMessage& message) -> std::intptr_t {
    seen.push_back(message.message);
    if (message.message == platform::WM_APP + 99) window->destroy();
    if (message.message == platform::WM_DESTROY) window->post_quit();
    return 0;
  });
  std::thread poster([&] {
    for (std::uint32_t i = 1; i <= 100; ++i) EXPECT_TRUE(window->post({platform::WM_APP + i, 0, 0}));
  });
  poster.join();
  run_until_quit(*window);

  ASSERT_EQ(seen.size(), 100u);  // 1..99, then WM_DESTROY; 100 is dropped with the window
  for (std::uint32_t i = 0; i < 99; ++i) EXPECT_EQ(seen[i], platform::WM_APP + i + 1);
  EXPECT_EQ(seen.back(), platform::WM_DESTROY);
  EXPECT_FALSE(window->post({platform::WM_APP, 0, 0}));
}

TEST(MessageWindow, ADestroyedWindowsTimersStop) {
  int ticks = 0;
  auto window = platform::create_message_window([&](const WindowMessage& message) -> std::intptr_t {
    ticks += message.message == platform::WM_TIMER;
    return 0;
  });
  window->set_timer(7, 5ms);
  window->destroy();
  const guint stop = g_timeout_add(100, [](gpointer data) {
    static_cast<platform::MessageWindow*>(data)->post_quit();
    return G_SOURCE_REMOVE;
  }, window.get());
  window->run();
  g_source_remove(stop);
  EXPECT_EQ(ticks, 0);
}

TEST(MessageWindow, RepeatingTimerStopsWhenKilled) {
  int ticks = 0;
  std::unique_ptr<platform::MessageWindow> window;
  window = platform::create_message_window([&](const WindowMessage& message) -> std::intptr_t {
    if (message.message == platform::WM_TIMER && message.wparam == 7 && ++ticks == 3) {
      window->kill_timer(7);
      window->set_timer(8, 100ms);
    }
    if (message.message == platform::WM_TIMER && message.wparam == 8) window->post_quit();
    return 0;
  });
  window->set_timer(7, 5ms);
  run_until_quit(*window);
  EXPECT_EQ(ticks, 3);
}

TEST(MessageWindow, StopSignalsReachTheLoopByName) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::vector<std::string> names;
  auto window = platform::create_message_window([](const WindowMessage&) -> std::intptr_t { return 0; });
  ASSERT_TRUE(window->watch_stop_signals([&](std::string_view name) {
    names.emplace_back(name);
    if (names.size() == 2) window->post_quit();
  }));
  // At this thread, which has them blocked (a test program may have threads that do not).
  ::pthread_kill(::pthread_self(), SIGHUP);
  ::pthread_kill(::pthread_self(), SIGTERM);
  run_until_quit(*window);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "HUP");
  EXPECT_EQ(names[1], "TERM");
}

TEST(TrayControlLine, EachActionIsTheMessageTheShellWouldSend) {
  struct Case {
    const char* line;
    std::optional<WindowMessage> message;
  };
  const Case cases[] = {
      {"select", WindowMessage{CALLBACK_MESSAGE, 0, platform::NIN_SELECT}},
      {"keyselect", WindowMessage{CALLBACK_MESSAGE, 0, platform::NIN_KEYSELECT}},
      {"contextmenu", WindowMessage{CALLBACK_MESSAGE, 0, platform::WM_CONTEXTMENU}},
      {"balloon-click", WindowMessage{CALLBACK_MESSAGE, 0, platform::NIN_BALLOONUSERCLICK}},
      {"command 2", WindowMessage{platform::WM_COMMAND, 2, 0}},
      {"command 2\r", WindowMessage{platform::WM_COMMAND, 2, 0}},
      {"answer ok", WindowMessage{ANSWER_MESSAGE, platform::IDOK, 0}},
      {"answer cancel", WindowMessage{ANSWER_MESSAGE, platform::IDCANCEL, 0}},
      {"shell-restart", WindowMessage{SHELL_RESTART, 0, 0}},
      {"", std::nullopt},
      {"Select", std::nullopt},
      {"select ", std::nullopt},
      {"command", std::nullopt},
      {"command ", std::nullopt},
      {"command -1", std::nullopt},
      {"command 2x", std::nullopt},
      {"command 65536", std::nullopt},
      {"answer yes", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto message = platform::tray_control_message(c.line, MESSAGES);
    ASSERT_EQ(message.has_value(), c.message.has_value()) << c.line;
    if (!message) continue;
    EXPECT_EQ(message->message, c.message->message) << c.line;
    EXPECT_EQ(message->wparam, c.message->wparam) << c.line;
    EXPECT_EQ(message->lparam, c.message->lparam) << c.line;
  }
}

class HeadlessTrayTest : public ::testing::Test {
 protected:
  HeadlessTrayTest()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()), session_bus_("DBUS_SESSION_BUS_ADDRESS", std::nullopt) {
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
    window_ = platform::create_message_window([this](const WindowMessage& message) -> std::intptr_t {
      received_.push_back(message);
      if (message.message == SHELL_RESTART) window_->post_quit();
      return 0;
    });
  }
  std::unique_ptr<platform::Tray> open() {
    return platform::open_tray(*window_, MESSAGES, 0, [this](std::string line) { log_.push_back(std::move(line)); });
  }
  std::filesystem::path fifo() const { return runtime_ / "wendloft-tray-0"; }

  test::TempFolder runtime_;
  test::ScopedEnv runtime_env_;
  test::ScopedEnv session_bus_;  // no bus: the tray only logs
  std::unique_ptr<platform::MessageWindow> window_;
  std::vector<WindowMessage> received_;
  std::vector<std::string> log_;
};

TEST_F(HeadlessTrayTest, FifoLinesBecomeMessagesAndUnknownLinesAreIgnored) {
  auto tray = open();
  struct stat info {};
  ASSERT_EQ(::stat(fifo().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  const int writer = ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string first = "select\nnonsense\ncomm";  // a line split over two writes
  const std::string rest = "and 2\nanswer cancel\nshell-restart\n";
  ASSERT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(writer);
  run_until_quit(*window_);

  ASSERT_EQ(received_.size(), 4u);
  EXPECT_EQ(received_[0].lparam, static_cast<std::intptr_t>(platform::NIN_SELECT));
  EXPECT_EQ(received_[1].message, platform::WM_COMMAND);
  EXPECT_EQ(received_[2].wparam, platform::IDCANCEL);
  EXPECT_EQ(received_[3].message, SHELL_RESTART);
  EXPECT_TRUE(log_.empty());
}

TEST_F(HeadlessTrayTest, SomethingElseAtTheFifosNameIsLeftAloneAndNotUsed) {
  test::write_file(fifo(), "not a fifo\n");
  auto tray = open();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(test::read_file(fifo()), "not a fifo\n");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_TRUE(log_[0].starts_with("tray-control-unavailable")) << log_[0];

  std::filesystem::remove(fifo());
  ASSERT_EQ(::mkfifo(fifo().c_str(), 0644), 0);  // a FIFO that others could write to
  auto second = open();
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(HeadlessTrayTest, LogsWhatAUserWouldHaveSeen) {
  auto tray = open();
  EXPECT_TRUE(tray->add({std::nullopt, "Wendloft: not signed in", {}}));
  EXPECT_TRUE(tray->modify({std::nullopt, "Wendloft: not signed in", {}}));  // unchanged: no line
  EXPECT_TRUE(tray->modify({std::nullopt, "Wendloft: monitoring on", {}}));
  EXPECT_TRUE(tray->show_balloon("Get this content off your screen", "Test mode", platform::BalloonKind::warning));
  tray->ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
  EXPECT_EQ(log_, (std::vector<std::string>{"tray-status Wendloft: not signed in", "tray-status Wendloft: monitoring on",
                                            "tray-balloon Get this content off your screen",
                                            "tray-question Quit Wendloft?"}));
  EXPECT_GE(tray->icon_size(), 16u);
}

}  // namespace
}  // namespace wendloft
