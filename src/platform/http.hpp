#pragma once
// The HTTP client session. The product decides which URLs may be contacted, how
// they are split and which headers go out (core/http); a backend only carries one
// already checked request to the host and hands the reply body to a sink.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::platform {

// Receives one chunk of a reply body (1 to 65,536 bytes); false stops the
// transfer and fails the request.
using BodySink = std::function<bool(std::string_view chunk)>;

inline constexpr std::size_t MAX_SINK_CHUNK_BYTES = 65'536;

// One request, checked and split by the caller.
struct HttpExchange {
  std::string method;                // "GET", "POST", "PUT", "DELETE"
  bool secure = false;               // https
  std::string host;                  // a name, a dotted IPv4 address, or an IPv6 address without brackets
  std::uint16_t port = 0;
  std::string path;                  // from the first '/' on, query included
  std::vector<std::string> headers;  // whole lines without CR LF, exactly these are sent
  std::optional<std::string> body;
  // When true, the body of a reply outside 200-299 is not read.
  bool stream = false;
};

struct HttpSettings {
  std::string user_agent;
  // Name resolution and connection together.
  std::chrono::milliseconds connect_timeout{20'000};
  // A transfer that moves no byte for this long fails (whole seconds).
  std::chrono::seconds stall_timeout{30};
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // Releases the session; later exchanges fail.
  virtual void close_http_session() = 0;

  // One request: the reply's status, or nothing when there is no usable reply
  // (no connection, a broken or stalled transfer, a sink that stopped).
  virtual std::optional<std::uint16_t> exchange(const HttpExchange& request, const BodySink& sink) = 0;
};

// The system's HTTP session, or nothing when it cannot be opened.
std::unique_ptr<HttpTransport> open_http_transport(const HttpSettings& settings);

}  // namespace wendloft::platform
