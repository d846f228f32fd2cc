#pragma once
// cpp-httplib's server with one request per connection, a graceful close, and
// connections that a fault closes before any reply.
#include <httplib.h>

#include <functional>
#include <string>

namespace wendloft::devserver {

class ConnectionServer final : public httplib::Server {
 public:
  // Asked with the method and path (without query) of each request line.
  std::function<bool(const std::string& method, const std::string& path)> drops_connection;

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace wendloft::devserver
