#pragma once
// How a URL is read before anything is contacted: the one parse that both the
// URL policy and the request use, so both judge the same scheme, host and port.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendloft {

struct UrlTarget {
  bool secure = false;
  // A name, a dotted IPv4 address, or an IPv6 address without its brackets.
  std::string host;
  std::uint16_t port = 0;
  // From the first '/' after the authority to the end ("/" when there is none).
  std::string path;
};

// A decimal port of at most 65,535 with one optional leading '+'.
std::optional<std::uint16_t> parse_port(std::string_view text);

// Splits "http://" and "https://" URLs (schemes in lower case only). The authority
// runs to the first '/'; it must be a host name, a dotted IPv4 address or a
// bracketed IPv6 address, optionally followed by ':' and a port. Anything else in
// it ('@', '?', '#', spaces, control characters, a bad port) refuses the URL, and
// so does a space or control character in the path.
std::optional<UrlTarget> split_url(std::string_view url);

// "localhost", 10/8, 127/8, 100.64/10, 172.16/12, 192.168/16, ::1 and fc00::/7.
bool is_local_or_private_host(std::string_view host);

// The URL policy: https anywhere, plain http only to local and private hosts.
bool is_allowed_url(std::string_view url);

}  // namespace wendloft
