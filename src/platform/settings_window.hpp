#pragma once
// The settings process's window and web view, in the shape of a window library
// with an event loop and a web-view host library: one top-level window, a web
// view inside it that serves one custom scheme through an asynchronous handler,
// and navigation and new-window handlers. Which requests get which answers and
// where the page may go are decided by the caller (src/settings).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendloft::platform {

// One request of the page on the custom scheme.
struct SchemeRequest {
  std::string method;
  std::string uri;  // path and optional query after the origin; "/" for an empty path
  std::string body;
};

struct SchemeReply {
  std::uint16_t status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent; "content-type" among them
  std::string body;

  // The value of the first header of this name (lower case), empty when none.
  std::string_view header(std::string_view name) const;
};

// The part of "scheme://host/path?query#fragment" a server sees: the path and
// query, "/" when the path is empty.
std::string scheme_request_target(std::string_view uri);

// Answers one scheme request; may be called on any thread, exactly once.
using SchemeResponder = std::move_only_function<void(SchemeReply)>;

struct RgbaColour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct WindowSpec {
  std::string title;
  // Inner sizes in logical pixels (the system scales them).
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  // icon_size × icon_size pixels, four bytes each: R, G, B, A.
  std::uint32_t icon_size = 0;
  std::vector<std::uint8_t> icon_rgba;
};

// Called on the window's thread; each must return quickly.
struct WebViewHandlers {
  std::function<void(SchemeRequest, SchemeResponder)> scheme_request;
  // True lets the navigation proceed.
  std::function<bool(const std::string& url)> navigation;
  // The page asked for a new window; none is ever made.
  std::function<void(const std::string& url)> new_window;
};

struct WebViewSpec {
  std::filesystem::path data_folder;  // the web view keeps its data here
  std::string scheme;                 // served on its loopback origin, secure
  std::string page_address;
  RgbaColour background;
  bool developer_tools = false;
  WebViewHandlers handlers;
};

enum class WindowEvent { close_requested };

// What the loop does after an event.
struct LoopStep {
  bool exit = false;
  int exit_code = 0;
  static LoopStep wait() { return {}; }
  static LoopStep exit_with(int code) { return {true, code}; }
};

class SettingsWindowSystem {
 public:
  virtual ~SettingsWindowSystem() = default;
  // Creates the event loop on this thread and the window, shown at once.
  // False when there can be no window (no display).
  virtual bool create_window(const WindowSpec& spec) = 0;
  // The web view inside the window, loading the page address; the reason when
  // it cannot be had.
  virtual std::expected<void, std::string> create_web_view(WebViewSpec spec) = 0;
  // Runs the loop, asking `handler` after every event, until it asks to exit;
  // the exit code it gave.
  virtual int run_loop(std::function<LoopStep(WindowEvent)> handler) = 0;
  // Drops the window and the loop.
  virtual void release_window() = 0;
  // An information message with one OK button and no owner; returns when closed.
  virtual void show_message(std::string_view text, std::string_view caption) = 0;
};

// GTK 3 and WebKitGTK when built with the settings window (WENDLOFT_GUI),
// else a backend that never has a window.
std::unique_ptr<SettingsWindowSystem> open_settings_window_system();

}  // namespace wendloft::platform
