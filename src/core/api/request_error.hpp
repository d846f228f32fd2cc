#pragma once
// The one error of every server call.
#include <cstdint>
#include <optional>
#include <string>

namespace wendloft {

struct RequestError {
  enum class Kind {
    unauthorized,  // the server answered 401
    http,          // another status outside 200-299
    transport,     // no usable reply, or a 2xx reply that is not the expected record
  };
  Kind kind = Kind::transport;
  std::uint16_t status = 0;         // http only
  std::optional<std::string> code;  // http only: the server's error code

  static RequestError unauthorized() { return {Kind::unauthorized, 401, std::nullopt}; }
  static RequestError http(std::uint16_t status, std::optional<std::string> code) {
    return {Kind::http, status, std::move(code)};
  }
  static RequestError transport() { return {Kind::transport, 0, std::nullopt}; }

  friend bool operator==(const RequestError&, const RequestError&) = default;
};

// "Unauthorized", "Transport", or Http { status: 404, code: None } and
// Http { status: 500, code: Some("down") } with '"', '\' and controls escaped.
std::string to_text(const RequestError& error);

}  // namespace wendloft
