#pragma once
// One server call: a method and a path under the server's base URL, mapped to
// the reply body or a RequestError.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/request_error.hpp"
#include "core/json/error.hpp"
#include "core/json/value.hpp"
#include "platform/http.hpp"

namespace wendloft {

struct SessionSnapshot;

// What one piece of server work runs with; built from a session snapshot so no
// lock is held across the network.
struct ApiSession {
  std::string base_url;
  platform::HttpTransport& http;
  std::optional<std::string> token;  // absent only for the sign-in calls
};

// The session of background work: the snapshot's base URL and token.
ApiSession api_session(const SessionSnapshot& snapshot, platform::HttpTransport& http);

// The server's error reply {"error": code}.
struct ErrorBody {
  std::string error;
};
std::expected<ErrorBody, json::Error> read_error_body(const json::Value& value);

// Every trailing '/' of `base` and leading '/' of `path` removed, joined by one '/'.
std::string join_url(std::string_view base, std::string_view path);

// No reply → Transport; 401 → Unauthorized; 2xx → the body (maybe empty);
// anything else → Http with the status and the ErrorBody's code when the body is one.
std::expected<std::string, RequestError> api_request(const ApiSession& session, std::string_view method,
                                                     std::string_view path, std::optional<std::string_view> body);

}  // namespace wendloft
