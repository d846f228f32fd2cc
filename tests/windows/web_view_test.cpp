// The settings window's WebView2 host against an in-process stand-in of the
// runtime: what it sets up, how scheme requests answered on other threads are
// finished on the window's thread, and what navigations and new windows get.
#include <gtest/gtest.h>

#include <thread>

#include "fake_webview2.hpp"
#include "platform/windows/windows_settings_window.hpp"
#include "test_window.hpp"

namespace {

namespace platform = wendloft::platform;
namespace wv = wendloft::platform::win32::webview2;
using wendloft::testing::FakeEnvironment;
using wendloft::testing::FakeNavigationArgs;
using wendloft::testing::FakeNewWindowArgs;
using wendloft::testing::FakeResourceArgs;
using wendloft::testing::TestWindow;

class WebView2HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = platform::win32::open_win32_settings_window(
        [this](PCWSTR folder, wv::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          data_folder_ = folder;
          return handler->Invoke(environment_result_, SUCCEEDED(environment_result_) ? &environment_ : nullptr);
        });
    ASSERT_TRUE(system_->create_window({title_, 560, 780, 420, 520, 0, {}}));
  }
  void TearDown() override {
    for (std::thread& thread : threads_) thread.join();
    system_->release_window();
  }

  platform::WebViewSpec spec() {
    platform::WebViewSpec spec;
    spec.data_folder = L"C:\\users\\test\\Wendloft\\WebView2";
    spec.scheme = "tessarn";
    spec.page_address = "http://tessarn.localhost/#reports";
    spec.background = {251, 247, 240, 255};
    spec.handlers.scheme_request = [this](platform::SchemeRequest request, platform::SchemeResponder responder) {
      requests_.push_back(request);
      threads_.emplace_back([this, responder = std::move(responder)]() mutable {
        if (answer_) responder(*answer_);  // else dropped unanswered
      });
    };
    spec.handlers.navigation = [this](const std::string& url) {
      navigations_.push_back(url);
      return url.starts_with("http://tessarn.localhost/");
    };
    spec.handlers.new_window = [this](const std::string& url) { new_windows_.push_back(url); };
    return spec;
  }

  // Hands a scheme request to the web view's handler and waits until it is finished.
  void request(FakeResourceArgs& args) {
    wv::ICoreWebView2& web_view = environment_.controller.web_view;
    ASSERT_NE(environment_.controller.web_view.resource_requested, nullptr);
    ASSERT_EQ(environment_.controller.web_view.resource_requested->Invoke(&web_view, &args), S_OK);
    ASSERT_TRUE(TestWindow::pump_until([&] { return args.deferral.completed > 0; }));
  }

  // Other test processes share the desktop: this process's window carries its id.
  const std::string title_ = "Wendloft web view test " + std::to_string(GetCurrentProcessId());
  FakeEnvironment environment_;
  HRESULT environment_result_ = S_OK;
  std::wstring data_folder_;
  std::unique_ptr<platform::SettingsWindowSystem> system_;
  std::optional<platform::SchemeReply> answer_;
  std::vector<platform::SchemeRequest> requests_;
  std::vector<std::string> navigations_, new_windows_;
  std::vector<std::thread> threads_;
};

TEST_F(WebView2HostTest, MakesTheWebViewInTheWindowWithTheSettingsBackgroundAndPageAsked) {
  ASSERT_TRUE(system_->create_web_view(spec()));
  EXPECT_EQ(data_folder_, L"C:\\users\\test\\Wendloft\\WebView2");
  HWND window = FindWindowW(nullptr, std::wstring(title_.begin(), title_.end()).c_str());
  EXPECT_EQ(environment_.parent, window);

  const auto& controller = environment_.controller;
  EXPECT_TRUE(controller.visible);
  RECT client{};
  GetClientRect(window, &client);
  ASSERT_FALSE(controller.bounds.empty());
  EXPECT_TRUE(EqualRect(&controller.bounds.back(), &client));
  ASSERT_TRUE(controller.background);
  EXPECT_EQ((std::array{controller.background->a, controller.background->r, controller.background->g,
                        controller.background->b}),
            (std::array<BYTE, 4>{255, 251, 247, 240}));
  EXPECT_EQ(controller.web_view.settings.set, (std::map<std::string, BOOL>{
                                                  {"AreBrowserAcceleratorKeysEnabled", TRUE},
                                                  {"AreDefaultContextMenusEnabled", TRUE},
                                                  {"AreDevToolsEnabled", FALSE},
                                                  {"IsGeneralAutofillEnabled", TRUE},
                                                  {"IsPinchZoomEnabled", FALSE},
                                                  {"IsScriptEnabled", TRUE},
                                                  {"IsStatusBarEnabled", FALSE},
                                                  {"IsSwipeNavigationEnabled", FALSE},
                                                  {"IsZoomControlEnabled", FALSE},
                                              }));
  EXPECT_EQ(controller.web_view.filters, std::vector<std::string>{"http://tessarn.localhost/* all"});
  EXPECT_EQ(controller.web_view.navigated, std::vector<std::string>{"http://tessarn.localhost/#reports"});

  system_->release_window();
  EXPECT_TRUE(controller.closed);
}

TEST_F(WebView2HostTest, SchemeRequestsAnsweredOnAnotherThreadAreFinishedWithTheReply) {
  ASSERT_TRUE(system_->create_web_view(spec()));
  answer_ = platform::SchemeReply{
      503, {{"content-type", "application/json"}, {"cache-control", "no-store"}}, "{\"error\":\"agent\"}"};
  FakeResourceArgs args;
  args.request.uri = "http://tessarn.localhost/api/local/status?dev=1#x";
  args.request.method = "POST";
  args.request.content = "{\"a\":1}";
  request(args);

  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].method, "POST");
  EXPECT_EQ(requests_[0].uri, "/api/local/status?dev=1");
  EXPECT_EQ(requests_[0].body, "{\"a\":1}");
  ASSERT_EQ(environment_.responses.size(), 1u);
  const auto& response = *environment_.responses[0];
  EXPECT_EQ(args.response, &response);
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.reason, "Service Unavailable");
  EXPECT_EQ(response.headers, "content-type: application/json\r\ncache-control: no-store");
  EXPECT_EQ(response.body, "{\"error\":\"agent\"}");
  EXPECT_EQ(args.deferral.completed, 1);
}

TEST_F(WebView2HostTest, ARequestDroppedWithoutAnAnswerIsReleasedWithoutAResponse) {
  ASSERT_TRUE(system_->create_web_view(spec()));
  FakeResourceArgs args;
  args.request.uri = "http://tessarn.localhost";
  request(args);

  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].method, "GET");  // a request that names no method
  EXPECT_EQ(requests_[0].uri, "/");
  EXPECT_EQ(requests_[0].body, "");
  EXPECT_EQ(args.response, nullptr);
  EXPECT_TRUE(environment_.responses.empty());
  EXPECT_EQ(args.deferral.completed, 1);
}

TEST_F(WebView2HostTest, RefusedNavigationsAreCancelledAndNewWindowsNeverOpen) {
  ASSERT_TRUE(system_->create_web_view(spec()));
  wv::ICoreWebView2& web_view = environment_.controller.web_view;
  FakeNavigationArgs home("http://tessarn.localhost/#home");
  FakeNavigationArgs outside("https://example.test/");
  ASSERT_NE(environment_.controller.web_view.navigation_starting, nullptr);
  environment_.controller.web_view.navigation_starting->Invoke(&web_view, &home);
  environment_.controller.web_view.navigation_starting->Invoke(&web_view, &outside);
  EXPECT_FALSE(home.cancelled);
  EXPECT_TRUE(outside.cancelled);
  EXPECT_EQ(navigations_, (std::vector<std::string>{"http://tessarn.localhost/#home", "https://example.test/"}));

  FakeNewWindowArgs popup("https://example.test/popup");
  ASSERT_NE(environment_.controller.web_view.new_window_requested, nullptr);
  environment_.controller.web_view.new_window_requested->Invoke(&web_view, &popup);
  EXPECT_TRUE(popup.handled);
  EXPECT_EQ(new_windows_, std::vector<std::string>{"https://example.test/popup"});
}

TEST_F(WebView2HostTest, AnEnvironmentThatCannotBeMadeIsTheReason) {
  environment_result_ = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const auto web_view = system_->create_web_view(spec());
  ASSERT_FALSE(web_view);
  EXPECT_NE(web_view.error().find("no WebView2 runtime"), std::string::npos) << web_view.error();
  EXPECT_NE(web_view.error().find("(0x80070002)"), std::string::npos) << web_view.error();
}

}  // namespace
