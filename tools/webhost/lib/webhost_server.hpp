#pragma once
// wendloft-webhost's listener: 127.0.0.1 only, one request per connection, each
// connection on a thread of its own, every answer from serve_settings_request.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "settings/web_host.hpp"

namespace wendloft::webhost {

// A request body above this size is refused (413); the agent takes no more.
inline constexpr std::size_t MAX_BODY_BYTES = 1'048'576;
inline constexpr std::size_t MAX_HEAD_BYTES = 65'536;

struct WebHostOptions {
  settings::WebHostServices services;
  // One line per request: method, path (without the query) and status.
  std::function<void(std::string_view line)> log;
};

class WebHostServer {
 public:
  explicit WebHostServer(WebHostOptions options);
  ~WebHostServer();
  WebHostServer(const WebHostServer&) = delete;
  WebHostServer& operator=(const WebHostServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and starts accepting; the port bound.
  std::expected<std::uint16_t, std::string> start(std::uint16_t port);

 private:
  void accept_loop();
  void serve_connection(int socket) const;

  WebHostOptions options_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace wendloft::webhost
