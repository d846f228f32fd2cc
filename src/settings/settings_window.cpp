#include "settings/settings_window.hpp"

#include "core/icon/app_icon.hpp"
#include "core/panic.hpp"
#include "settings/navigation.hpp"
#include "settings/web_link.hpp"

namespace wendloft::settings {

namespace {

constexpr std::uint32_t WINDOW_ICON_SIZE = 64;

platform::WindowSpec settings_window_spec() {
  return {"Wendloft", 560, 780, 420, 520, WINDOW_ICON_SIZE, draw_app_icon(WINDOW_ICON_SIZE, ICON_AMBER)};
}

platform::WebViewSpec web_view_spec(bool reports, SettingsHost& host) {
  platform::WebViewSpec spec;
  spec.data_folder = host.data_folder() / "WebView2";
  spec.scheme = std::string(SETTINGS_SCHEME);
  spec.page_address = settings_page_address(reports);
  spec.background = PAGE_BACKGROUND;
  spec.developer_tools = false;
  spec.handlers.scheme_request = [&host](WebRequest request, WebResponder responder) {
    custom_protocol_handler(std::move(request), std::move(responder), host);
  };
  spec.handlers.navigation = [&host](const std::string& url) { return navigation_filter(url, host.opener()); };
  spec.handlers.new_window = [&host](const std::string& url) { new_window_handler(url, host.opener()); };
  return spec;
}

}  // namespace

platform::LoopStep settings_event_handler(platform::WindowEvent event) {
  return event == platform::WindowEvent::close_requested ? platform::LoopStep::exit_with(0)
                                                          : platform::LoopStep::wait();
}

void web_request_thread(WebRequest request, WebResponder responder, const WebHostServices& services) {
  serve_settings_request(std::move(request), std::move(responder), services);
}

void custom_protocol_handler(WebRequest request, WebResponder responder, SettingsHost& host) {
  const bool started = host.start_thread(
      [request = std::move(request), responder = std::move(responder), &host]() mutable {
        web_request_thread(std::move(request), std::move(responder), host.web_host());
      });
  if (!started) panic("failed to spawn thread");
}

void run_settings_window(bool reports, SettingsHost& host) {
  host.set_normal_priority();
  if (host.take_settings_lock() == SettingsLock::held_elsewhere) {
    // The running page learns of a reports request from the agent's status.
    host.raise_running_window();
    return;
  }
  if (!host.agent_running()) host.start_agent();

  platform::SettingsWindowSystem& window = host.window_system();
  if (!window.create_window(settings_window_spec())) panic("window");
  if (!window.create_web_view(web_view_spec(reports, host))) {
    window.show_message(WEB_VIEW_MISSING_TEXT, "Wendloft");
    open_web_link(WEBVIEW2_DOWNLOAD_URL, host.opener());
    window.release_window();
    return;
  }
  host.end_process(window.run_loop(settings_event_handler));
}

}  // namespace wendloft::settings
