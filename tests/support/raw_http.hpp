#pragma once
// Exact bytes over loopback HTTP: a test writes the request itself (any Host,
// Origin or target) and reads the whole reply until the server closes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendloft::test {

struct RawReply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
};

// Nothing when no connection or no reply could be had within a few seconds.
std::optional<RawReply> raw_http(std::uint16_t port, std::string_view request);

// "GET {target} HTTP/1.1" with Host 127.0.0.1:{port} and `extra` header lines.
std::string http_request_text(std::string_view method, std::string_view target, std::uint16_t port,
                              std::string_view extra = {}, std::string_view body = {});

}  // namespace wendloft::test
