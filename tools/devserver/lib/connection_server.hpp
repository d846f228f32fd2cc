#pragma once
// cpp-httplib's server with one request per connection, a graceful close,
// connections that a fault closes before any reply, and idle connections kept
// off the worker threads until their request starts.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

#include "devserver/lib/waiting_room.hpp"

namespace wendloft::devserver {

class ConnectionServer final : public httplib::Server {
 public:
  ConnectionServer();

  // Binds `host` (port 0: a free one) with a full listen backlog, so that a burst
  // of connections is not turned away; the port, or -1.
  int bind_listening(const std::string& host, int port);

  // Asked with the method and path (without query) of each request line.
  std::function<bool(const std::string& method, const std::string& path)> drops_connection;

  // How long a connection may stay open without starting its request.
  static constexpr std::chrono::milliseconds kIdleTimeout{2'000};

  // A request for more byte ranges than this loses them and carries this
  // header (as the peer's address does) so that a route can refuse it.
  static constexpr std::size_t kMaxRanges = 4;
  static constexpr const char* kRangesRefused = "RANGES_REFUSED";

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool serve(socket_t sock);

  WaitingRoom waiting_room_;
};

}  // namespace wendloft::devserver
