#pragma once
// One Xlib connection shared by the X11 backends' objects, with X errors
// caught instead of ending the process.
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

namespace wendloft::platform::x11 {

class Connection {
 public:
  // Opens $DISPLAY; null with `error` set when it cannot be opened.
  static std::shared_ptr<Connection> open(std::string& error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // Forgets the errors of the requests so far on this connection (those of
  // requests with a reply have arrived once the call returned).
  void forget_errors();
  // Waits for the server to handle every request so far; the text of an error
  // one of them caused on this connection (then forgotten), or nothing.
  std::optional<std::string> sync_error();

 private:
  explicit Connection(Display* display) : display_(display) {}
  Display* display_;
};

}  // namespace wendloft::platform::x11
