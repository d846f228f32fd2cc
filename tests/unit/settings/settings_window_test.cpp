#include "settings/settings_window.hpp"

#include <gtest/gtest.h>

#include "core/icon/app_icon.hpp"
#include "settings/navigation.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_settings_host.hpp"

namespace wendloft::settings {
namespace {

using Steps = std::vector<std::string>;
using test::FakeSettingsHost;

TEST(RunSettingsWindowTest, FirstRunShowsThePageAndEndsWithZeroOnClose) {
  FakeSettingsHost host;
  run_settings_window(false, host);
  EXPECT_EQ(host.steps, (Steps{"normal-priority", "settings-lock", "probe-agent", "end-process"}));
  EXPECT_EQ(host.window.steps, (Steps{"create-window", "create-web-view", "run-loop"}));
  EXPECT_EQ(host.exit_codes, std::vector<int>{0});
  EXPECT_TRUE(host.window.messages.empty());
  EXPECT_TRUE(host.shell.opened().empty());
}

TEST(RunSettingsWindowTest, ASecondRunOnlyRaisesTheFirstWindowWhateverItsFlags) {
  for (const bool reports : {false, true}) {
    for (const bool found : {true, false}) {
      SCOPED_TRACE(testing::Message() << "reports=" << reports << " found=" << found);
      FakeSettingsHost host;
      host.lock = SettingsLock::held_elsewhere;
      host.window_found = found;
      run_settings_window(reports, host);
      EXPECT_EQ(host.steps, (Steps{"normal-priority", "settings-lock", found ? "raise-window" : "no-window-found"}));
      EXPECT_TRUE(host.window.steps.empty());
      EXPECT_TRUE(host.exit_codes.empty());
    }
  }
}

TEST(RunSettingsWindowTest, ALockThatCannotBeHadCountsAsTheFirstRun) {
  FakeSettingsHost host;
  host.lock = SettingsLock::failed;
  run_settings_window(false, host);
  EXPECT_EQ(host.window.steps, (Steps{"create-window", "create-web-view", "run-loop"}));
}

TEST(RunSettingsWindowTest, StartsOneAgentOnlyWhenNoneRuns) {
  FakeSettingsHost host;
  host.agent_runs = false;
  run_settings_window(false, host);
  EXPECT_EQ(host.steps, (Steps{"normal-priority", "settings-lock", "probe-agent", "start-agent", "end-process"}));
}

TEST(RunSettingsWindowTest, AsksForTheWindowAndWebViewOfThePage) {
  for (const bool reports : {false, true}) {
    FakeSettingsHost host;
    run_settings_window(reports, host);
    ASSERT_TRUE(host.window.window && host.window.web_view);
    const platform::WindowSpec& window = *host.window.window;
    EXPECT_EQ(window.title, "Wendloft");
    EXPECT_EQ(std::pair(window.width, window.height), std::pair(560, 780));
    EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(420, 520));
    EXPECT_EQ(window.icon_size, 64u);
    EXPECT_EQ(window.icon_rgba, draw_app_icon(64, ICON_AMBER));

    const platform::WebViewSpec& view = *host.window.web_view;
    EXPECT_EQ(view.page_address, std::string(SETTINGS_ORIGIN) + (reports ? "/#reports" : "/"));
    EXPECT_EQ(view.scheme, "tessarn");
    EXPECT_EQ(view.data_folder, std::filesystem::path("/data/Wendloft/WebView2"));
    EXPECT_FALSE(view.developer_tools);
    EXPECT_EQ(std::tuple(view.background.red, view.background.green, view.background.blue, view.background.alpha),
              std::tuple(251, 247, 240, 255));
  }
}

TEST(RunSettingsWindowTest, TheWebViewsHandlersServeThePageAndKeepItHome) {
  FakeSettingsHost host;
  std::vector<platform::SchemeReply> replies;
  host.window.while_running = [&](platform::WebViewSpec& view) {
    view.handlers.scheme_request({"GET", "/api/local/status?x", ""},
                                 [&](platform::SchemeReply reply) { replies.push_back(std::move(reply)); });
    view.handlers.scheme_request({"GET", "/app.js", ""},
                                 [&](platform::SchemeReply reply) { replies.push_back(std::move(reply)); });
    EXPECT_TRUE(view.handlers.navigation(std::string(SETTINGS_ORIGIN) + "/#reports"));
    EXPECT_FALSE(view.handlers.navigation("https://example.test/help"));
    view.handlers.new_window("https://example.test/new");
    view.handlers.new_window("mailto:a@b.c");
  };
  run_settings_window(false, host);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(replies[1].body, web_app_js());
  ASSERT_EQ(host.agent_requests.size(), 1u);
  EXPECT_EQ(host.agent_requests[0].path, "/local/status?x");
  EXPECT_EQ(host.shell.opened(), (std::vector<std::string>{"https://example.test/help", "https://example.test/new"}));
  EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), "thread"), 2);
}

TEST(RunSettingsWindowTest, WithoutAWebViewShowsTheMessageOpensTheDownloadAndEndsNormally) {
  FakeSettingsHost host;
  host.window.web_view_fails = true;
  run_settings_window(false, host);
  EXPECT_EQ(host.window.steps, (Steps{"create-window", "create-web-view", "message", "release"}));
  ASSERT_EQ(host.window.messages.size(), 1u);
  EXPECT_EQ(host.window.messages[0].first,
            "Wendloft's settings need the Microsoft Edge WebView2 Runtime. Select OK to download it, then open "
            "Wendloft again.");
  EXPECT_EQ(host.window.messages[0].second, "Wendloft");
  EXPECT_EQ(host.shell.opened(), std::vector<std::string>{std::string(WEBVIEW2_DOWNLOAD_URL)});
  EXPECT_EQ(WEBVIEW2_DOWNLOAD_URL.size(), 49u);
  EXPECT_TRUE(host.exit_codes.empty());
}

TEST(SettingsEventHandlerTest, ACloseRequestExitsWithZero) {
  const platform::LoopStep step = settings_event_handler(platform::WindowEvent::close_requested);
  EXPECT_TRUE(step.exit);
  EXPECT_EQ(step.exit_code, 0);
}

// A panic writes its line to the log: keep it in a test folder.
using RunSettingsWindowDeathTest = test::DataFolderTest;

TEST_F(RunSettingsWindowDeathTest, NoWindowPanicsWindow) {
  FakeSettingsHost host;
  host.window.window_fails = true;
  EXPECT_DEATH(run_settings_window(false, host), "panic: window");
}

TEST_F(RunSettingsWindowDeathTest, NoRequestThreadPanics) {
  FakeSettingsHost host;
  host.threads_fail = true;
  host.window.while_running = [](platform::WebViewSpec& view) {
    view.handlers.scheme_request({"GET", "/", ""}, [](platform::SchemeReply) {});
  };
  EXPECT_DEATH(run_settings_window(false, host), "panic: failed to spawn thread");
}

}  // namespace
}  // namespace wendloft::settings
