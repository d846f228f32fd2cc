#pragma once
// The HTTP side of wendloft-webhost: one request head read from a browser,
// the loopback checks any page on the machine could otherwise get around, and
// the reply written back. The answer itself comes from the settings web host.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/web_host.hpp"

namespace wendloft::webhost {

struct RequestHead {
  std::string method;
  std::string target;  // raw, as sent: "/api/local/status?"
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of this name (any letter case), or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
};

// The head of an HTTP/1.x request, without its final empty line. Nothing when
// it is malformed: a bad request line, a target that does not begin with "/",
// a header line without a name and colon.
std::optional<RequestHead> parse_request_head(std::string_view head);

// The refusal of a request this host must not answer, or nothing when it may:
// a Host other than 127.0.0.1:{port} or localhost:{port} (DNS rebinding), and an
// "/api" request whose Origin is present and not this host's own (a page of
// another site posting to the agent).
std::optional<settings::WebResponse> refuse_foreign_request(const RequestHead& head, std::uint16_t port);

// The whole reply, ending the connection: status line, the reply's headers,
// content-length and "connection: close", then the body. Replies of status
// 1xx, 204 and 304 carry neither body nor length; a reply to HEAD no body.
std::string format_reply(const settings::WebResponse& reply, bool head_request);

}  // namespace wendloft::webhost
