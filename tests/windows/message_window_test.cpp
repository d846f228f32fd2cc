// The agent window's loop on a real Win32 window: posts from other threads,
// timers, default handling of the messages the agent leaves alone,
// broadcasts and destruction. (Wine raises no console control event here, so
// the stop-signal path is not exercised.)
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/message_window.hpp"
#include "platform/windows/windows_message_window.hpp"  // <windows.h> after the platform's names

namespace wendloft {
namespace {

using platform::WindowMessage;

constexpr std::uint32_t GUARD_TIMER = 99;

// The procedure records every message and quits the loop on WM_APP + 9.
class RecordingWindow {
 public:
  explicit RecordingWindow(std::intptr_t answer = 0)
      : window_(platform::create_message_window([this, answer](const WindowMessage& message) {
          seen.push_back(message);
          if (message.message == WM_APP + 9 || message.wparam == GUARD_TIMER) window_->post_quit();
          return answer;
        })) {}

  platform::MessageWindow& operator*() { return *window_; }
  platform::MessageWindow* operator->() { return window_.get(); }
  HWND handle() { return platform::win32::native_window(*window_); }

  // Runs the loop until WM_APP + 9 or a safety time-out, so a failing test never hangs.
  void run_until_quit() {
    ASSERT_NE(handle(), nullptr) << "no window: no X screen?";
    window_->set_timer(GUARD_TIMER, std::chrono::milliseconds(10'000));
    window_->run();
    window_->kill_timer(GUARD_TIMER);
  }

  std::vector<std::uint32_t> messages_of(std::uint32_t first, std::uint32_t last) const {
    std::vector<std::uint32_t> found;
    for (const auto& message : seen)
      if (message.message >= first && message.message <= last) found.push_back(message.message);
    return found;
  }

  std::vector<WindowMessage> seen;

 private:
  std::unique_ptr<platform::MessageWindow> window_;
};

TEST(WindowsMessageWindow, IsAHiddenTopLevelToolWindow) {
  RecordingWindow window;
  const HWND handle = window.handle();
  ASSERT_NE(handle, nullptr);
  wchar_t name[64];
  ASSERT_GT(::GetClassNameW(handle, name, 64), 0);
  EXPECT_STREQ(name, L"TessarnAgent");
  EXPECT_EQ(::GetParent(handle), nullptr);
  EXPECT_FALSE(::IsWindowVisible(handle));
  EXPECT_TRUE(::GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // Messages the agent leaves alone keep their defaults: the title is the window's text.
  EXPECT_EQ(::GetWindowTextW(handle, name, 64), 12);
  EXPECT_STREQ(name, L"TessarnAgent");
  EXPECT_TRUE(window.seen.empty());
}

TEST(WindowsMessageWindow, PostsFromAnyThreadArriveInOrderAndDestroyEndsThem) {
  RecordingWindow window;
  std::thread poster([&] {
    for (std::uint32_t i = 1; i <= 5; ++i) EXPECT_TRUE(window->post({WM_APP + i, i, -static_cast<int>(i)}));
    window->post({WM_APP + 9, 0, 0});
  });
  window.run_until_quit();
  poster.join();
  EXPECT_EQ(window.messages_of(WM_APP + 1, WM_APP + 5),
            (std::vector<std::uint32_t>{WM_APP + 1, WM_APP + 2, WM_APP + 3,
                                        WM_APP + 4, WM_APP + 5}));
  EXPECT_EQ(window.seen.at(2).wparam, 3u);
  EXPECT_EQ(window.seen.at(2).lparam, -3);

  window.seen.clear();
  window->destroy();
  ASSERT_EQ(window.seen.size(), 1u);
  EXPECT_EQ(window.seen[0].message, WM_DESTROY);
  EXPECT_FALSE(window->post({WM_APP + 1, 0, 0}));
  EXPECT_EQ(window.handle(), nullptr);
}

TEST(WindowsMessageWindow, ARepeatingTimerStopsWhenKilled) {
  std::unique_ptr<platform::MessageWindow> window;
  int ticks = 0;
  window = platform::create_message_window([&](const WindowMessage& message) -> std::intptr_t {
    if (message.message != WM_TIMER) return 0;
    if (message.wparam == 7 && ++ticks == 3) {
      window->kill_timer(7);
      window->set_timer(8, std::chrono::milliseconds(200));  // time enough for more ticks, were 7 alive
    }
    if (message.wparam == 8 || message.wparam == GUARD_TIMER) window->post_quit();
    return 0;
  });
  ASSERT_NE(platform::win32::native_window(*window), nullptr) << "no window: no X screen?";
  window->set_timer(7, std::chrono::milliseconds(20));
  window->set_timer(GUARD_TIMER, std::chrono::milliseconds(10'000));
  window->run();
  EXPECT_EQ(ticks, 3);
}

TEST(WindowsMessageWindow, TheProceduresAnswerReachesTheSender) {
  RecordingWindow window(1);
  EXPECT_EQ(::SendMessageW(window.handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 1);
  EXPECT_EQ(::SendMessageW(window.handle(), WM_QUERYENDSESSION, 0, 0), 1);
  ASSERT_EQ(window.seen.size(), 2u);
  EXPECT_EQ(window.seen[0].message, WM_POWERBROADCAST);
  EXPECT_EQ(window.seen[0].wparam, PBT_APMSUSPEND);
}

TEST(WindowsMessageWindow, ShellBroadcastsReachIt) {
  RecordingWindow window;
  const std::uint32_t restarted = platform::register_window_message("WendloftTestTaskbarCreated");
  EXPECT_GE(restarted, 0xC000u);
  EXPECT_EQ(platform::register_window_message("WendloftTestTaskbarCreated"), restarted);
  ASSERT_TRUE(::PostMessageW(HWND_BROADCAST, restarted, 0, 0));
  window->post({WM_APP + 9, 0, 0});
  window.run_until_quit();
  EXPECT_EQ(window.messages_of(restarted, restarted).size(), 1u);
}

}  // namespace
}  // namespace wendloft
