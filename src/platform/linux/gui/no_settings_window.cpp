// Built without the settings window: there is never a window.
#include "platform/settings_window.hpp"

namespace wendloft::platform {

namespace {
class NoSettingsWindow final : public SettingsWindowSystem {
 public:
  bool create_window(const WindowSpec&) override { return false; }
  std::expected<void, std::string> create_web_view(WebViewSpec) override {
    return std::unexpected(std::string("built without the settings window"));
  }
  int run_loop(std::function<LoopStep(WindowEvent)>) override { return 0; }
  void release_window() override {}
  void show_message(std::string_view, std::string_view) override {}
};
}  // namespace

std::unique_ptr<SettingsWindowSystem> open_settings_window_system() { return std::make_unique<NoSettingsWindow>(); }

}  // namespace wendloft::platform
