#pragma once
// A WebView2 web view filling a window of ours: made through the loader
// (WebView2Loader.dll, looked up at run time), it serves the custom scheme's
// loopback origin "http://{scheme}.localhost" through resource requests and
// passes navigations and new-window requests to the caller's handlers.
// Everything here runs on the window's thread, a single-threaded apartment.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/settings_window.hpp"
#include "platform/windows/windows_webview2_abi.hpp"

namespace wendloft::platform::win32 {

// Posted to the parent window with a scheme request's answer; the window hands
// its lParam to WebView2Host::finish (or WebView2Host::discard without a host).
inline constexpr UINT kSchemeAnswerMessage = WM_APP + 40;

// Starts making a WebView2 environment with a user data folder; the handler
// hears how it ended. Either the loader's entry point or a stand-in for it.
using EnvironmentStarter = std::function<HRESULT(
    PCWSTR user_data_folder, webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;

// The loader's CreateCoreWebView2EnvironmentWithOptions (default browser
// folder, no options), or the reason there is none.
std::expected<EnvironmentStarter, std::string> loader_environment_starter();

class WebView2Host {
 public:
  // The web view inside `parent`, loading the page address; the reason when
  // it cannot be had (no runtime, a failed step).
  static std::expected<std::unique_ptr<WebView2Host>, std::string> create(HWND parent, WebViewSpec wanted,
                                                                          const EnvironmentStarter& start);
  ~WebView2Host();
  WebView2Host(const WebView2Host&) = delete;
  WebView2Host& operator=(const WebView2Host&) = delete;

  // Makes the web view fill the parent's client area.
  void fit();
  // Finishes the scheme request an answer message carries.
  void finish(LPARAM answer);
  // Frees an answer message that no host will finish.
  static void discard(LPARAM answer);

  struct State;

 private:
  explicit WebView2Host(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The loader from the program's folder or the system's folders (never the
// working folder); null when neither has it.
HMODULE load_webview2_loader();

}  // namespace wendloft::platform::win32
