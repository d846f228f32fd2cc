#pragma once
// The program's HTTP requests: URL policy, splitting and headers here, the
// transfer itself through the platform's transport.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace wendloft {

using platform::BodySink;
using platform::HttpTransport;

// A whole-body reply is held in memory up to this size.
inline constexpr std::size_t MAX_BODY_BYTES = 2'097'152;

// The agent's session: user agent "Wendloft-Windows/{version}", 20 s to resolve
// and connect, 30 s without progress ends a transfer.
std::unique_ptr<HttpTransport> open_http_session();
platform::HttpSettings default_http_settings();

// Appends every chunk to `body`; answers false once more than MAX_BODY_BYTES are
// held (the chunk that passes the limit is kept), which fails the request.
BodySink collect_body_sink(std::string& body);

// One request: the URL must pass the policy and split, the token must be safe
// for a header; else nothing is contacted. The status, or nothing when there is
// no usable reply. With `stream`, the body of a status outside 200-299 is not read.
std::optional<std::uint16_t> winhttp_request(HttpTransport& http, std::string_view method, std::string_view url,
                                             std::optional<std::string_view> token,
                                             std::optional<std::string_view> body, bool stream,
                                             const BodySink& sink);

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;
};

// A request whose whole reply body (at most MAX_BODY_BYTES) is returned for any status.
std::optional<HttpReply> http_request(HttpTransport& http, std::string_view method, std::string_view url,
                                      std::optional<std::string_view> token, std::optional<std::string_view> body);

// A GET whose body goes to `sink` chunk by chunk; only a 2xx body is read.
std::optional<std::uint16_t> http_get_stream(HttpTransport& http, std::string_view url,
                                             std::optional<std::string_view> token, const BodySink& sink);

}  // namespace wendloft
