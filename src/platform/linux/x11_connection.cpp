#include "platform/linux/x11_connection.hpp"

#include <atomic>
#include <mutex>

namespace wendloft::platform::x11 {

namespace {

std::atomic<int> last_error_code{0};

int remember_error(Display*, XErrorEvent* event) {
  last_error_code.store(event->error_code);
  return 0;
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
  return std::shared_ptr<Connection>(new Connection(display));
}

Connection::~Connection() { XCloseDisplay(display_); }

std::optional<std::string> Connection::sync_error() {
  XSync(display_, False);
  const int code = last_error_code.exchange(0);
  if (code == 0) return std::nullopt;
  char text[256] = {};
  XGetErrorText(display_, code, text, sizeof text);
  return std::string(text);
}

}  // namespace wendloft::platform::x11
