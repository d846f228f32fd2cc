#include "support/fake_settings_window.hpp"

namespace wendloft::test {

bool FakeSettingsWindow::create_window(const platform::WindowSpec& spec) {
  steps.push_back("create-window");
  if (window_fails) return false;
  window = spec;
  return true;
}

std::expected<void, std::string> FakeSettingsWindow::create_web_view(platform::WebViewSpec spec) {
  steps.push_back("create-web-view");
  if (web_view_fails) return std::unexpected(std::string("no web view runtime"));
  web_view = std::move(spec);
  return {};
}

int FakeSettingsWindow::run_loop(std::function<platform::LoopStep(platform::WindowEvent)> handler) {
  steps.push_back("run-loop");
  if (while_running && web_view) while_running(*web_view);
  for (const platform::WindowEvent event : events) {
    const platform::LoopStep step = handler(event);
    if (step.exit) return step.exit_code;
  }
  return -1;
}

void FakeSettingsWindow::show_message(std::string_view text, std::string_view caption) {
  steps.push_back("message");
  messages.emplace_back(std::string(text), std::string(caption));
}

}  // namespace wendloft::test
