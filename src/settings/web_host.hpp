#pragma once
// The settings page's web host: answers every request of the page itself. It
// serves the three embedded files, opens the log folder, and forwards every
// other "/api" call to the agent. The window's web view and wendloft-webhost
// both adapt their requests to serve_settings_request.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings_window.hpp"
#include "platform/shell.hpp"
#include "settings/agent_call.hpp"
#include "settings/web_files.hpp"

namespace wendloft::settings {

inline constexpr std::string_view SETTINGS_CSP =
    "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; connect-src 'self'";

// The page's requests and their answers, as the window's web view carries them.
using WebRequest = platform::SchemeRequest;
using WebResponse = platform::SchemeReply;

// Answers exactly once, also on failures; may be called on any thread.
using WebResponder = platform::SchemeResponder;

// What the host reaches outside itself; tests inject each one.
struct WebHostServices {
  AgentCall agent;
  platform::ShellOpener* opener = nullptr;
  std::function<std::filesystem::path()> data_folder;
};

// The real services: the agent's socket, the desktop's opener, the data folder.
WebHostServices system_web_host_services(platform::ShellOpener& opener);

enum class WebRouteKind { file, open_logs };

struct WebRoute {
  std::string_view path;
  WebRouteKind kind;
  std::string_view content_type;
  std::string_view (*file)();  // for files
};

// Matched byte for byte on the path without its query; any other path that
// begins with "/api" goes to the agent, everything else is 404.
inline const std::array<WebRoute, 5> SETTINGS_WEB_ROUTES = {{
    {"/", WebRouteKind::file, "text/html; charset=utf-8", web_index_html},
    {"/index.html", WebRouteKind::file, "text/html; charset=utf-8", web_index_html},
    {"/app.js", WebRouteKind::file, "text/javascript; charset=utf-8", web_app_js},
    {"/style.css", WebRouteKind::file, "text/css; charset=utf-8", web_style_css},
    {"/api/local/open-logs", WebRouteKind::open_logs, "application/json", nullptr},
}};

// A reply with the host's three headers, in this order: "content-type",
// "cache-control" ("no-store"), "content-security-policy" (SETTINGS_CSP).
WebResponse build_web_response(std::uint16_t status, std::string_view content_type, std::string body);

// The answer to one request. Runs on the request's own thread: it may wait for the agent.
WebResponse settings_reply(const WebRequest& request, const WebHostServices& services);

// Answers one request through its responder, which is called exactly once.
void serve_settings_request(WebRequest request, WebResponder responder, const WebHostServices& services);

}  // namespace wendloft::settings
