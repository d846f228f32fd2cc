#pragma once
// Where the settings page may go: its own origin only. Everything else is an
// outside link, handed to the browser, and the page never opens a second window.
#include <string>
#include <string_view>

#include "platform/shell.hpp"

namespace wendloft::settings {

// The custom scheme "tessarn" and the origin the web view serves it on:
// WebView2 maps a scheme onto http and the loopback name "tessarn.localhost",
// WebKitGTK serves the scheme itself.
inline constexpr std::string_view SETTINGS_SCHEME = "tessarn";
#ifdef _WIN32
inline constexpr std::string_view SETTINGS_ORIGIN = "http://tessarn.localhost";
#else
inline constexpr std::string_view SETTINGS_ORIGIN = "tessarn://localhost";
#endif

// SETTINGS_ORIGIN + "/#reports" with the reports flag, else SETTINGS_ORIGIN + "/".
std::string settings_page_address(bool reports);

// True (let it proceed) for the origin itself or the origin followed by "/",
// "?" or "#"; any other URL goes to open_web_link and is cancelled.
bool navigation_filter(std::string_view url, platform::ShellOpener& opener);

// A request for a new window: the URL goes to open_web_link; no window is ever made.
void new_window_handler(std::string_view url, platform::ShellOpener& opener);

}  // namespace wendloft::settings
