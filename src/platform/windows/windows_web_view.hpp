#pragma once
// A WebView2 web view filling a window of ours: made through the loader
// (WebView2Loader.dll, looked up at run time), it serves the custom scheme's
// loopback origin "http://{scheme}.localhost" through resource requests and
// passes navigations and new-window requests to the caller's handlers.
// Everything here runs on the window's thread, a single-threaded apartment.
#include <windows.h>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>

#include "platform/settings_window.hpp"

namespace wendloft::platform::win32 {

// Posted to the parent window with a scheme request's answer; the window hands
// its lParam to WebView2Host::finish (or WebView2Host::discard without a host).
inline constexpr UINT kSchemeAnswerMessage = WM_APP + 40;

class WebView2Host {
 public:
  // The web view inside `parent`, loading the page address; the reason when
  // it cannot be had (no loader, no runtime, a failed step).
  static std::expected<std::unique_ptr<WebView2Host>, std::string> create(HWND parent, WebViewSpec spec);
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
