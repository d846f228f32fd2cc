// The real settings window backend on a test's own Xvfb: GTK, WebKitGTK and the
// custom scheme, driven by a page the test serves itself.
#include "platform/settings_window.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/top_level_windows.hpp"
#include "settings/web_host.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/xvfb_server.hpp"

namespace wendloft {
namespace {

constexpr std::string_view kTitle = "Wendloft backend test";

constexpr std::string_view kPage =
    "<!doctype html><html><head><script src=\"/test.js\"></script>"
    "<script>fetch('/inline-ran')</script></head><body><p>backend test</p></body></html>";

// Each step reports to the test through a request of its own.
constexpr std::string_view kScript = R"(
(async () => {
  const echo = await fetch('/echo', {method: 'POST', body: JSON.stringify({a: 1, text: 'caf\u00e9'})});
  await fetch('/report?echo=' + encodeURIComponent(echo.status + ' ' + await echo.text()));
  const slow = fetch('/slow').then(reply => reply.text());
  const fast = await (await fetch('/fast')).text();
  await fetch('/report?fast=' + fast);
  await fetch('/report?slow=' + await slow);
  window.open('https://example.test/new');
  location.href = 'https://example.test/away';
  await new Promise(done => setTimeout(done, 300));
  await fetch('/report?still-here=' + encodeURIComponent(location.href));
  await fetch('/finished');
})();
)";

class GtkSettingsWindowTest : public ::testing::Test {
 protected:
  // Answers as the settings host does: on a thread of its own, through the responder.
  void serve(platform::SchemeRequest request, platform::SchemeResponder responder) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request.method + " " + request.uri + (request.body.empty() ? "" : " " + request.body));
      changed_.notify_all();
    }
    std::thread([this, request = std::move(request), responder = std::move(responder)]() mutable {
      responder(answer(request));
    }).detach();
  }

  platform::SchemeReply answer(const platform::SchemeRequest& request) {
    if (request.uri == "/") return settings::build_web_response(200, "text/html; charset=utf-8", std::string(kPage));
    if (request.uri == "/test.js")
      return settings::build_web_response(200, "text/javascript; charset=utf-8", std::string(kScript));
    if (request.uri == "/echo") return settings::build_web_response(201, "application/json", request.body);
    if (request.uri == "/slow") {
      // Holds its answer until the fast one was answered and reported.
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(20), [this] { return saw("GET /report?fast=fast"); });
      return settings::build_web_response(200, "text/plain", "slow");
    }
    if (request.uri == "/fast") return settings::build_web_response(200, "text/plain", "fast");
    if (request.uri == "/finished") close_window();
    return settings::build_web_response(200, "text/plain", "ok");
  }

  bool saw(std::string_view request) const {
    return std::find(requests_.begin(), requests_.end(), request) != requests_.end();
  }

  void close_window() {
    auto windows = platform::open_top_level_windows();
    for (const auto& window : windows->find_titled(kTitle)) windows->post_close(window.handle);
  }

  test::XvfbServer xvfb_{"1280x1024x24"};
  test::ScopedEnv display_{"DISPLAY", xvfb_.display_name()};
  test::TempFolder data_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
  std::vector<std::string> navigations_, new_windows_;
};

TEST_F(GtkSettingsWindowTest, ServesThePageThroughTheSchemeAndKeepsItHome) {
  auto window = platform::open_settings_window_system();
  if (!window->create_window({std::string(kTitle), 560, 780, 420, 520, 0, {}})) GTEST_SKIP() << "built without GUI";
  platform::WebViewSpec spec;
  spec.data_folder = data_.path() / "WebView2";
  spec.scheme = "tessarn";
  spec.page_address = "tessarn://localhost/";
  spec.background = {251, 247, 240, 255};
  spec.handlers.scheme_request = [this](platform::SchemeRequest request, platform::SchemeResponder responder) {
    serve(std::move(request), std::move(responder));
  };
  spec.handlers.navigation = [this](const std::string& url) {
    navigations_.push_back(url);
    return url.starts_with("tessarn://localhost/");
  };
  spec.handlers.new_window = [this](const std::string& url) { new_windows_.push_back(url); };
  ASSERT_TRUE(window->create_web_view(std::move(spec)));

  // A page that never finishes still ends the test.
  std::thread([this] {
    std::this_thread::sleep_for(std::chrono::seconds(45));
    close_window();
  }).detach();
  const int code = window->run_loop([](platform::WindowEvent event) {
    return event == platform::WindowEvent::close_requested ? platform::LoopStep::exit_with(7)
                                                            : platform::LoopStep::wait();
  });
  EXPECT_EQ(code, 7);

  std::lock_guard lock(mutex_);
  EXPECT_TRUE(saw("GET /")) << testing::PrintToString(requests_);
  EXPECT_TRUE(saw(R"(POST /echo {"a":1,"text":"café"})")) << testing::PrintToString(requests_);
  EXPECT_TRUE(saw("GET /report?echo=201%20%7B%22a%22%3A1%2C%22text%22%3A%22caf%C3%A9%22%7D"))
      << testing::PrintToString(requests_);
  EXPECT_TRUE(saw("GET /report?slow=slow")) << testing::PrintToString(requests_);
  EXPECT_FALSE(saw("GET /inline-ran")) << "the page's policy let an inline script run";
  EXPECT_TRUE(saw("GET /report?still-here=tessarn%3A%2F%2Flocalhost%2F")) << testing::PrintToString(requests_);
  EXPECT_TRUE(saw("GET /finished"));
  EXPECT_EQ(new_windows_, std::vector<std::string>{"https://example.test/new"});
  EXPECT_NE(std::find(navigations_.begin(), navigations_.end(), "https://example.test/away"), navigations_.end())
      << testing::PrintToString(navigations_);
  EXPECT_EQ(platform::open_top_level_windows()->find_titled("Wendloft backend test").size(), 1u)
      << "the page opened a second window";
}

}  // namespace
}  // namespace wendloft
