#include "agent/agent_window_proc.hpp"

#include <gtest/gtest.h>

#include "agent/tray_status.hpp"
#include "core/icon/app_icon.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_message_window.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/fake_tray.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using platform::WindowMessage;
using namespace platform;

constexpr std::uint32_t TASKBAR_CREATED = 0xC000;

std::uint32_t number(AgentMessage message) { return static_cast<std::uint32_t>(message); }

class FakeWindowHost final : public AgentWindowHost {
 public:
  platform::MessageWindow& window() override { return window_; }
  platform::Tray& tray() override { return tray_; }
  void open_settings_window() override {
    ++settings_opened;
    tray_calls_at_settings = tray_.calls;
  }
  std::expected<void, std::string> start_reports_window() override {
    ++reports_opened;
    if (reports_fail) return std::unexpected(std::string("no such file"));
    return {};
  }
  bool start_quit_thread() override {
    ++quit_threads;
    return true;
  }

  test::FakeMessageWindow window_;
  test::FakeTray tray_;
  int settings_opened = 0, reports_opened = 0, quit_threads = 0;
  std::vector<std::string> tray_calls_at_settings;  // what the tray had been asked when the window opened
  bool reports_fail = false;
};

class AgentWindowProcTest : public test::DataFolderTest {
 protected:
  AgentWindowProcTest()
      : wake(std::make_shared<test::FakeWakeEvent>()), agent(protection, wake, nullptr, make_sync_nudges().first),
        proc(host, TASKBAR_CREATED) {
    agent_quitting = false;
    agent_quit_requested = false;
    review_balloon_shown = false;
    reports_ask = 0;
    host.window_.procedure = [this](const WindowMessage& message) { return proc.handle(agent, message); };
  }

  void sign_in() {
    agent.state.value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
    agent.session.set_session_token("device-token");
  }
  std::intptr_t send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
    return proc.handle(agent, {message, wparam, lparam});
  }
  void command(std::uint32_t id) { send(platform::WM_COMMAND, id); }
  void tray_event(std::uint32_t event) { send(number(AgentMessage::tray_callback), 0, event); }
  void answer(std::uintptr_t button) { send(WM_QUESTION_ANSWER, button); }
  int status_posts() const {
    int count = 0;
    for (const WindowMessage& post : host.window_.posts) count += post.message == number(AgentMessage::status_changed);
    return count;
  }

  test::FakeDataProtection protection;
  std::shared_ptr<test::FakeWakeEvent> wake;
  AgentContext agent;
  FakeWindowHost host;
  AgentWindowProc proc;
};

struct Flags {
  bool asleep = false, locked = false, disconnected = false, display_off = false, recheck = false;
  bool operator==(const Flags&) const = default;
};

Flags flags_of(const AgentContext& agent) {
  return {agent.asleep, agent.locked, agent.disconnected, agent.display_off, agent.recheck};
}

void set_flags(AgentContext& agent, const Flags& flags) {
  agent.asleep = flags.asleep;
  agent.locked = flags.locked;
  agent.disconnected = flags.disconnected;
  agent.display_off = flags.display_off;
  agent.recheck = flags.recheck;
}

TEST_F(AgentWindowProcTest, PowerAndSessionEventsSetTheirFlagsWakeTheScannerAndPostTheStatus) {
  const Flags all{true, true, true, true, false};
  struct Case {
    const char* name;
    std::uint32_t message;
    std::uintptr_t event;
    Flags before, after;
    std::intptr_t result;
  };
  const Case cases[] = {
      {"suspend", platform::WM_POWERBROADCAST, PBT_APMSUSPEND, {}, {.asleep = true}, 1},
      {"resume", platform::WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, all, {false, true, true, true, true}, 1},
      {"automatic resume", platform::WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, all, {false, true, true, true, true}, 1},
      {"other power event", platform::WM_POWERBROADCAST, 0xA, all, all, 1},
      {"console connect", platform::WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, all, {true, true, false, true}, 0},
      {"remote connect", platform::WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, all, {true, true, false, true}, 0},
      {"console disconnect", platform::WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, {}, {.disconnected = true}, 0},
      {"remote disconnect", platform::WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT, {}, {.disconnected = true}, 0},
      {"lock", platform::WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, {}, {.locked = true}, 0},
      {"unlock", platform::WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, all, {true, false, true, true}, 0},
      {"logon", platform::WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, all, {true, false, true, true}, 0},
      {"logoff", platform::WM_WTSSESSION_CHANGE, 0x6, all, all, 0},
  };
  for (const Case& c : cases) {
    set_flags(agent, c.before);
    host.window_.posts.clear();
    const int sets = wake->sets;
    EXPECT_EQ(send(c.message, c.event), c.result) << c.name;
    EXPECT_EQ(flags_of(agent), c.after) << c.name;
    EXPECT_EQ(wake->sets, sets + 1) << c.name;
    EXPECT_EQ(status_posts(), 1) << c.name;
  }
}

TEST_F(AgentWindowProcTest, OnlyAnOffConsoleDisplayCountsAsOff) {
  struct Case {
    const char* name;
    SettingGuid setting;
    std::uint8_t byte;
    bool before, after;
  };
  const SettingGuid other{1, 2, 3};
  const Case cases[] = {
      {"off", GUID_CONSOLE_DISPLAY_STATE, 0, false, true},
      {"on", GUID_CONSOLE_DISPLAY_STATE, 1, true, false},
      {"dimmed", GUID_CONSOLE_DISPLAY_STATE, 2, true, false},
      {"another setting", other, 0, false, false},
  };
  for (const Case& c : cases) {
    agent.display_off = c.before;
    const PowerBroadcastSetting setting{c.setting, 1, {c.byte}};
    EXPECT_EQ(send(platform::WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<std::intptr_t>(&setting)), 1)
        << c.name;
    EXPECT_EQ(agent.display_off.load(), c.after) << c.name;
  }
}

TEST_F(AgentWindowProcTest, DisplayChangeAsksTheScannerToRebuildItsCapture) {
  EXPECT_EQ(send(platform::WM_DISPLAYCHANGE), 0);
  EXPECT_TRUE(agent.recheck);
  EXPECT_EQ(wake->sets, 1);
  EXPECT_EQ(status_posts(), 0);
}

TEST_F(AgentWindowProcTest, StatusChangeAndShellRestartShowTheCurrentStatus) {
  sign_in();
  agent.locked = true;
  send(number(AgentMessage::status_changed));
  agent.locked = false;
  agent.capturing = true;
  send(TASKBAR_CREATED);
  ASSERT_EQ(host.tray_.calls, (std::vector<std::string>{"modify", "add"}));
  EXPECT_EQ(host.tray_.icons[0].tooltip, "Wendloft: paused while locked");
  EXPECT_EQ(host.tray_.icons[1].tooltip, "Wendloft: monitoring on");
  ASSERT_TRUE(host.tray_.icons[1].icon.has_value());
  EXPECT_EQ(host.tray_.icons[1].icon->size, 16u);
}

TEST_F(AgentWindowProcTest, StartAddsTheTrayIconThenOpensTheSettingsWhenTheUserHasYetToSignInOrOnboard) {
  struct Case {
    const char* name;
    bool signed_in, onboarded;
    int settings_opened;
  };
  for (const Case& c : {Case{"signed out", false, true, 1}, Case{"not onboarded", true, false, 1},
                        Case{"signed in and onboarded", true, true, 0}}) {
    agent.session.set_session_token(std::nullopt);
    agent.state.value.server.reset();
    if (c.signed_in) sign_in();
    agent.state.value.onboarding_complete = c.onboarded;
    host.tray_.calls.clear();
    host.tray_calls_at_settings.clear();
    host.settings_opened = 0;

    proc.start(agent);
    EXPECT_EQ(host.tray_.calls, std::vector<std::string>{"add"}) << c.name;
    EXPECT_EQ(host.settings_opened, c.settings_opened) << c.name;
    if (c.settings_opened) {
      EXPECT_EQ(host.tray_calls_at_settings, std::vector<std::string>{"add"}) << c.name;
    }
  }
}

TEST_F(AgentWindowProcTest, TrayClicksOpenTheSettingsAndTheMenuShowsTheStatus) {
  tray_event(platform::NIN_SELECT);
  tray_event(platform::NIN_KEYSELECT);
  command(ID_OPEN_SETTINGS);
  command(7);  // an id the menu does not have
  EXPECT_EQ(host.settings_opened, 3);

  tray_event(platform::WM_CONTEXTMENU);
  ASSERT_EQ(host.tray_.menus.size(), 1u);
  const auto& items = host.tray_.menus[0];
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].label, "not signed in");
  EXPECT_TRUE(items[0].greyed);
  EXPECT_EQ(items[0].command, 0u);
  EXPECT_TRUE(items[1].label.empty());
  EXPECT_EQ(items[2].label, "Open Wendloft");
  EXPECT_TRUE(items[2].is_default);
  EXPECT_EQ(items[3].label, "Quit Wendloft");
  EXPECT_EQ(items[3].command, ID_QUIT);
}

TEST_F(AgentWindowProcTest, QuitWhileSignedOutEndsAtOnceWithoutAQuestion) {
  command(ID_QUIT);
  EXPECT_TRUE(host.tray_.questions.empty());
  EXPECT_EQ(host.quit_threads, 0);
  EXPECT_TRUE(host.window_.destroyed);
  EXPECT_TRUE(host.window_.quit);
  EXPECT_EQ(host.tray_.calls.back(), "remove");
  EXPECT_NE(log_text().find("agent-quit"), std::string::npos);
}

TEST_F(AgentWindowProcTest, QuitAsksOnceCancelLeavesTheAgentRunningAndALaterQuitAsksAgain) {
  sign_in();
  command(ID_QUIT);
  command(ID_QUIT);  // the question is open: nothing more
  ASSERT_EQ(host.tray_.questions, (std::vector<std::string>{"Quit Wendloft?|Monitoring stops and your partners are emailed."}));
  EXPECT_TRUE(agent_quitting);

  answer(platform::IDCANCEL);
  EXPECT_FALSE(agent_quitting);
  EXPECT_FALSE(host.window_.destroyed);
  EXPECT_EQ(host.quit_threads, 0);

  answer(platform::IDOK);  // no question is open any more: ignored
  EXPECT_EQ(host.quit_threads, 0);

  command(ID_QUIT);
  EXPECT_EQ(host.tray_.questions.size(), 2u);
}

TEST_F(AgentWindowProcTest, OkStartsTheQuitThreadAndTheDeadlineEndsTheAgent) {
  sign_in();
  command(ID_QUIT);
  answer(platform::IDOK);
  EXPECT_EQ(host.quit_threads, 1);
  EXPECT_EQ(host.window_.timers.at(QUIT_DEADLINE_TIMER), 20'000ms);
  command(ID_QUIT);  // a quit is under way
  EXPECT_EQ(host.tray_.questions.size(), 1u);

  send(platform::WM_TIMER, 5);  // not the deadline
  EXPECT_FALSE(host.window_.destroyed);
  send(platform::WM_TIMER, QUIT_DEADLINE_TIMER);
  EXPECT_TRUE(host.window_.destroyed);
  const std::string log = log_text();
  const auto deadline = log.find("quit-deadline");
  ASSERT_NE(deadline, std::string::npos);
  EXPECT_NE(log.find("agent-quit", deadline), std::string::npos);
  EXPECT_TRUE(agent_quitting);
}

TEST_F(AgentWindowProcTest, AQuitRequestedWhileAskingKeepsTheFlagAndClosesTheQuestion) {
  sign_in();
  command(ID_QUIT);
  // request_quit on a pipe thread: the flag, then the post.
  agent_quit_requested = true;
  agent_quitting = true;
  answer(platform::IDCANCEL);  // answered before the quit message came
  EXPECT_TRUE(agent_quitting);

  command(ID_QUIT);
  send(number(AgentMessage::quit_agent));
  EXPECT_TRUE(agent_quitting);
  EXPECT_TRUE(host.window_.destroyed);
  EXPECT_EQ(host.quit_threads, 0);
}

TEST_F(AgentWindowProcTest, RequestedQuitWithTheQuestionOpenTakesTheQuestionAway) {
  sign_in();
  command(ID_QUIT);
  agent_quit_requested = true;
  send(number(AgentMessage::quit_agent));
  EXPECT_EQ(host.tray_.calls, (std::vector<std::string>{"ask", "close-question", "remove"}));
  EXPECT_TRUE(agent_quitting);
  answer(platform::IDCANCEL);  // a late answer changes nothing
  EXPECT_TRUE(agent_quitting);
}

TEST_F(AgentWindowProcTest, AReviewBalloonClickOpensTheReportsOnceAWarningClickNothing) {
  send(number(AgentMessage::review_notice));
  EXPECT_TRUE(review_balloon_shown);
  tray_event(platform::NIN_BALLOONUSERCLICK);
  tray_event(platform::NIN_BALLOONUSERCLICK);
  EXPECT_EQ(host.reports_opened, 1);
  EXPECT_EQ(reports_ask.load(), 1u);

  send(number(AgentMessage::review_notice));
  send(number(AgentMessage::content_warning), 1);  // replaces the review notice
  tray_event(platform::NIN_BALLOONUSERCLICK);
  EXPECT_EQ(host.reports_opened, 1);

  ASSERT_EQ(host.tray_.balloons.size(), 3u);
  EXPECT_EQ(host.tray_.balloons[0].title, "Wendloft saw something concerning");
  EXPECT_EQ(host.tray_.balloons[0].text, "It will be in your next report.");
  EXPECT_EQ(host.tray_.balloons[0].kind, platform::BalloonKind::info);
  EXPECT_EQ(host.tray_.balloons[2].title, "Get this content off your screen");
  EXPECT_EQ(host.tray_.balloons[2].text, "Test mode");
  EXPECT_EQ(host.tray_.balloons[2].kind, platform::BalloonKind::warning);
  const std::string log = log_text();
  EXPECT_NE(log.find("review-notice-posted ok=true"), std::string::npos);
  EXPECT_NE(log.find("content-warning-posted test=true ok=true"), std::string::npos);
}

TEST_F(AgentWindowProcTest, AReviewNoticeThatCouldNotShowOpensNothingOnAClick) {
  host.tray_.balloons_shown = false;
  send(number(AgentMessage::review_notice));
  tray_event(platform::NIN_BALLOONUSERCLICK);
  EXPECT_EQ(host.reports_opened, 0);
  send(number(AgentMessage::content_warning), 0);
  EXPECT_EQ(host.tray_.balloons.back().text, "Your partners have been alerted.");
  const std::string log = log_text();
  EXPECT_NE(log.find("review-notice-posted ok=false"), std::string::npos);
  EXPECT_NE(log.find("content-warning-posted test=false ok=false"), std::string::npos);
}

TEST_F(AgentWindowProcTest, AFailedReportsStartIsCountedAndLogged) {
  host.reports_fail = true;
  proc.open_reports_window();
  EXPECT_EQ(reports_ask.load(), 1u);
  EXPECT_NE(log_text().find("settings-spawn-failed no such file"), std::string::npos);
}

TEST_F(AgentWindowProcTest, EndSessionIsAllowedAndOtherMessagesAnswerZero) {
  EXPECT_EQ(send(platform::WM_QUERYENDSESSION), 1);
  EXPECT_EQ(send(0x0016 /* WM_ENDSESSION */), 0);
  EXPECT_TRUE(host.tray_.calls.empty());
  EXPECT_FALSE(host.window_.destroyed);
}

TEST_F(AgentWindowProcTest, TrayStatusTakesTheFirstConditionThatHolds) {
  struct Case {
    const char* name;
    bool signed_in, asleep, locked, disconnected, display_off, capturing;
    const char* text;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"signed out wins", false, true, true, true, true, true, "Wendloft: not signed in", ICON_GREY},
      {"asleep", true, true, true, true, true, true, "Wendloft: paused while asleep", ICON_AMBER},
      {"locked", true, false, true, true, true, true, "Wendloft: paused while locked", ICON_AMBER},
      {"disconnected", true, false, false, true, true, true, "Wendloft: paused while disconnected", ICON_AMBER},
      {"display off", true, false, false, false, true, false, "Wendloft: paused while display off", ICON_AMBER},
      {"capturing", true, false, false, false, false, true, "Wendloft: monitoring on", ICON_AMBER},
      {"blind", true, false, false, false, false, false, "Wendloft: can't see the screen", ICON_CORAL},
  };
  for (const Case& c : cases) {
    agent.session.set_session_token(std::nullopt);
    if (c.signed_in) sign_in();
    agent.asleep = c.asleep;
    agent.locked = c.locked;
    agent.disconnected = c.disconnected;
    agent.display_off = c.display_off;
    agent.capturing = c.capturing;
    const TrayStatus status = tray_status(agent);
    EXPECT_EQ(status.text, c.text) << c.name;
    EXPECT_EQ(status.colour, c.colour) << c.name;
  }
}

TEST(TrayIcon, PixmapIsArgbInNetworkOrder) {
  const std::vector<std::uint8_t> rgba{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const platform::IconPixmap pixmap = tray_pixmap(2, rgba);
  EXPECT_EQ(pixmap.size, 2u);
  EXPECT_EQ(pixmap.argb, (std::vector<std::uint8_t>{4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}));
}

TEST_F(AgentWindowProcTest, TrayIconIsDrawnAtTheSystemSizeButNeverBelowSixteen) {
  for (const auto& [system, drawn] : {std::pair{8u, 16u}, std::pair{24u, 24u}}) {
    const platform::TrayIconRecord record = build_tray_icon(agent, system);
    ASSERT_TRUE(record.icon.has_value());
    EXPECT_EQ(record.icon->size, drawn);
    EXPECT_EQ(record.icon->argb, tray_pixmap(drawn, draw_app_icon(drawn, ICON_GREY)).argb);
    EXPECT_EQ(record.tooltip, "Wendloft: not signed in");
  }
}

}  // namespace
}  // namespace wendloft
