#pragma once
// The replies and lookups every local handler shares: error bodies, the mapping
// of a server call's error, and reading members out of a request body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/request_error.hpp"
#include "core/json/value.hpp"
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

// 200 with {}.
Response empty_reply();
// `status` with {"error": code}.
Response error_reply(std::uint16_t status, std::string_view code);
// Unauthorized → 401 "unauthorized"; Transport → 503 "offline"; Http → its
// status with the server's code, or "http" when it sent none.
Response request_error_reply(const RequestError& error);

// The member's text when `body` is an object whose `key` member is a string.
std::optional<std::string> body_string_field(const std::optional<json::Value>& body, std::string_view key);

// 1 to 64 bytes, each an ASCII letter or digit, '-' or '_'.
bool is_valid_id(std::string_view text);

}  // namespace wendloft
