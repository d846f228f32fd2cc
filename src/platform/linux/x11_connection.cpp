#include "platform/linux/x11_connection.hpp"

#include <mutex>
#include <unordered_map>

namespace wendloft::platform::x11 {

namespace {

// The last error code of each open connection, so that an error one backend's
// request caused is never reported to another.
std::mutex errors_lock;
std::unordered_map<Display*, int>& error_codes() {
  static std::unordered_map<Display*, int> codes;
  return codes;
}

int remember_error(Display* display, XErrorEvent* event) {
  const std::lock_guard guard(errors_lock);
  auto found = error_codes().find(display);
  if (found != error_codes().end()) found->second = event->error_code;
  return 0;
}

int take_error(Display* display) {
  const std::lock_guard guard(errors_lock);
  auto found = error_codes().find(display);
  if (found == error_codes().end()) return 0;
  const int code = found->second;
  found->second = 0;
  return code;
}

}  // namespace

std::shared_ptr<Connection> Connection::open(std::string& error) {
  static std::once_flag installed;
  std::call_once(installed, [] { XSetErrorHandler(remember_error); });
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = XDisplayName(nullptr);
    error = std::string("cannot open X display \"") + (name != nullptr ? name : "") + "\"";
    return nullptr;
  }
  {
    const std::lock_guard guard(errors_lock);
    error_codes()[display] = 0;
  }
  return std::shared_ptr<Connection>(new Connection(display));
}

Connection::~Connection() {
  XCloseDisplay(display_);
  const std::lock_guard guard(errors_lock);
  error_codes().erase(display_);
}

void Connection::forget_errors() { take_error(display_); }

std::optional<std::string> Connection::sync_error() {
  XSync(display_, False);
  const int code = take_error(display_);
  if (code == 0) return std::nullopt;
  char text[256] = {};
  XGetErrorText(display_, code, text, sizeof text);
  return std::string(text);
}

}  // namespace wendloft::platform::x11
