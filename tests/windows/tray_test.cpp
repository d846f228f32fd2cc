// The notification-area icon, balloons, popup menu, quit question and
// control pipe on the agent window, under a real Win32 shell (Wine on an X
// screen).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/local_pipe.hpp"
#include "platform/tray.hpp"
#include "platform/windows/windows_message_window.hpp"  // <windows.h> after the platform's names

#include <shellapi.h>

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using platform::WindowMessage;

constexpr std::uint32_t CALLBACK_MESSAGE = WM_APP + 1;
constexpr std::uint32_t ANSWER_MESSAGE = WM_APP + 6;
constexpr std::uint32_t QUIT_MESSAGE = WM_APP + 9;
constexpr std::uint32_t GUARD_TIMER = 99;

// A window whose procedure records what arrives, a tray on it, and a loop
// that runs until QUIT_MESSAGE or a guard time-out.
class WindowsTrayTest : public ::testing::Test {
 protected:
  WindowsTrayTest() {
    window_ = platform::create_message_window([this](const WindowMessage& message) -> std::intptr_t {
      if (message.message == WM_TIMER && on_timer_) on_timer_(message.wparam);
      if (message.message == QUIT_MESSAGE || (message.message == WM_TIMER && message.wparam == GUARD_TIMER)) {
        window_->post_quit();
        return 0;
      }
      seen_.push_back(message);
      if (message.message == quit_on_) window_->post_quit();
      return 0;
    });
    // A session number of this test's own: test processes share one Wine server.
    tray_ = platform::open_tray(*window_, {CALLBACK_MESSAGE, ANSWER_MESSAGE, 0xC123}, ::GetCurrentProcessId(),
                                [this](std::string line) { log_.push_back(std::move(line)); });
  }

  void SetUp() override { ASSERT_NE(platform::win32::native_window(*window_), nullptr) << "no window: no X screen?"; }

  void run_for(std::chrono::milliseconds limit) {
    window_->set_timer(GUARD_TIMER, limit);
    window_->run();
    window_->kill_timer(GUARD_TIMER);
  }

  std::vector<WindowMessage> of(std::uint32_t message) const {
    std::vector<WindowMessage> found;
    for (const auto& m : seen_)
      if (m.message == message) found.push_back(m);
    return found;
  }

  static platform::TrayIconRecord record(std::string tooltip) {
    platform::IconPixmap icon{16, std::vector<std::uint8_t>(16 * 16 * 4, 0xC0)};
    return {icon, std::move(tooltip), {}};
  }

  // Captions of this process's own: test processes share one Wine desktop.
  static std::string caption(std::string_view text) { return std::string(text) + " " + std::to_string(::GetCurrentProcessId()); }
  static std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

  // The question's box, once it is up. Its owner is this thread's window, which
  // must answer what the box sends it meanwhile.
  static HWND find_box(const std::string& caption) {
    for (int tries = 0; tries < 500; ++tries) {
      if (const HWND box = ::FindWindowW(L"#32770", wide(caption).c_str())) return box;
      MSG sent;
      ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    }
    return nullptr;
  }

  std::unique_ptr<platform::MessageWindow> window_;
  std::unique_ptr<platform::Tray> tray_;
  std::vector<WindowMessage> seen_;
  std::vector<std::string> log_;
  std::function<void(std::uintptr_t)> on_timer_;
  std::uint32_t quit_on_ = 0;  // the loop also ends once this message came
};

TEST_F(WindowsTrayTest, TheIconIsAddedChangedGivesBalloonsAndGoes) {
  EXPECT_GE(tray_->icon_size(), 16u);
  ASSERT_TRUE(tray_->add(record("Wendloft: monitoring on")));
  EXPECT_TRUE(tray_->modify(record("Wendloft: paused while locked " + std::string(200, 'x'))));  // the tip is cut
  EXPECT_TRUE(tray_->modify({std::nullopt, "Wendloft: not signed in", {}}));                      // no icon at all
  EXPECT_TRUE(tray_->show_balloon("Get this content off your screen", "Your partners have been alerted.",
                                  platform::BalloonKind::warning));
  EXPECT_TRUE(tray_->show_balloon("Wendloft saw something concerning", "It will be in your next report.",
                                  platform::BalloonKind::info));
  EXPECT_TRUE(tray_->remove());
  EXPECT_FALSE(tray_->modify(record("gone"))) << "a removed icon cannot be changed";
  EXPECT_TRUE(log_.empty());
}

TEST_F(WindowsTrayTest, TheQuestionsAnswersComeBackAsMessages) {
  struct Case {
    const char* name;
    WPARAM press;  // what the user does to the box
    std::uintptr_t answer;
  };
  for (const Case& c : {Case{"ok", IDOK, IDOK}, Case{"cancel", IDCANCEL, IDCANCEL}}) {
    seen_.clear();
    tray_->ask("Monitoring stops and your partners are emailed.", caption("Quit Wendloft?"));
    const HWND box = find_box(caption("Quit Wendloft?"));
    ASSERT_NE(box, nullptr) << c.name;
    // The window thread is not held up while the box is open.
    EXPECT_TRUE(window_->post({WM_APP + 2, 0, 0}));
    ::PostMessageW(box, WM_COMMAND, c.press, 0);
    quit_on_ = ANSWER_MESSAGE;
    run_for(10s);
    const auto answers = of(ANSWER_MESSAGE);
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].wparam, c.answer) << c.name;
    EXPECT_EQ(of(WM_APP + 2).size(), 1u) << c.name;
  }
}

TEST_F(WindowsTrayTest, AQuestionTakenAwayGetsNoAnswer) {
  tray_->ask("Monitoring stops and your partners are emailed.", caption("Quit Wendloft?"));
  ASSERT_NE(find_box(caption("Quit Wendloft?")), nullptr);
  tray_->close_question();
  EXPECT_EQ(::FindWindowW(L"#32770", wide(caption("Quit Wendloft?")).c_str()), nullptr);
  window_->post({QUIT_MESSAGE, 0, 0});
  run_for(2s);
  EXPECT_TRUE(of(ANSWER_MESSAGE).empty());
  // Taken away before it even showed: no box stays behind.
  tray_->ask("again", caption("Quit Wendloft, again?"));
  tray_->close_question();
  EXPECT_EQ(::FindWindowW(L"#32770", wide(caption("Quit Wendloft, again?")).c_str()), nullptr);
}

TEST_F(WindowsTrayTest, TheMenuShowsItsItemsGreyedAndDefaultAsGiven) {
  ASSERT_TRUE(tray_->add(record("Wendloft: monitoring on")));
  const std::vector<platform::TrayMenuItem> items{
      {"monitoring on", 0, true, false}, {"", 0, false, false}, {"Open Wendloft", 1, false, true},
      {"Quit Wendloft", 2, false, false}};
  std::vector<std::wstring> labels;
  // While the menu is tracked its loop still runs the window's timers: read the
  // menu there, then close it.
  on_timer_ = [&](std::uintptr_t id) {
    if (id != 5) return;
    window_->kill_timer(5);
    const HWND menu_window = ::FindWindowW(L"#32768", nullptr);
    ASSERT_NE(menu_window, nullptr);
    const HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(menu_window, MN_GETHMENU, 0, 0));
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t label[64] = L"";
      ::GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
      labels.emplace_back(label);
    }
    EXPECT_TRUE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0), 1u);
    ::EndMenu();
  };
  window_->set_timer(5, 100ms);
  tray_->show_menu(items);
  window_->post({QUIT_MESSAGE, 0, 0});
  run_for(5s);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"monitoring on", L"", L"Open Wendloft", L"Quit Wendloft"}));
  EXPECT_TRUE(of(WM_COMMAND).empty()) << "closed without a choice";
}

TEST_F(WindowsTrayTest, ControlPipeLinesBecomeMessagesAndUnknownLinesAreIgnored) {
  auto pipe = platform::system_local_pipes().open("wendloft-tray-" + std::to_string(::GetCurrentProcessId()));
  ASSERT_TRUE(pipe);
  ASSERT_TRUE((*pipe)->write("select\nnonsense\ncommand 2\r\nanswer ok\ncommand 99999999\nballoon-click\n"));
  (*pipe)->end_message();
  std::thread([&] {
    std::this_thread::sleep_for(500ms);
    window_->post({QUIT_MESSAGE, 0, 0});
  }).detach();
  run_for(10s);
  std::vector<std::pair<std::uint32_t, std::intptr_t>> got;
  for (const auto& m : seen_) got.emplace_back(m.message, m.message == WM_COMMAND || m.message == ANSWER_MESSAGE
                                                              ? static_cast<std::intptr_t>(m.wparam)
                                                              : m.lparam);
  EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::intptr_t>>{
                     {CALLBACK_MESSAGE, NIN_SELECT},
                     {WM_COMMAND, 2},
                     {ANSWER_MESSAGE, IDOK},
                     {CALLBACK_MESSAGE, NIN_BALLOONUSERCLICK}}));
}

}  // namespace
}  // namespace wendloft
