#pragma once
// A scriptable settings window: records the window and web view it was asked
// for and every call in order, fails where told, and runs its loop over
// scripted events.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_window.hpp"

namespace wendloft::test {

class FakeSettingsWindow final : public platform::SettingsWindowSystem {
 public:
  bool create_window(const platform::WindowSpec& spec) override;
  std::expected<void, std::string> create_web_view(platform::WebViewSpec spec) override;
  int run_loop(std::function<platform::LoopStep(platform::WindowEvent)> handler) override;
  void release_window() override { steps.push_back("release"); }
  void show_message(std::string_view text, std::string_view caption) override;

  // Script.
  bool window_fails = false;
  bool web_view_fails = false;
  // Run inside the loop before the events, with the web view's handlers at hand.
  std::function<void(platform::WebViewSpec&)> while_running;
  std::vector<platform::WindowEvent> events{platform::WindowEvent::close_requested};

  // Record.
  std::vector<std::string> steps;
  std::optional<platform::WindowSpec> window;
  std::optional<platform::WebViewSpec> web_view;
  std::vector<std::pair<std::string, std::string>> messages;  // text, caption
};

}  // namespace wendloft::test
