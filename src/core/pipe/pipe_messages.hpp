#pragma once
// The two messages of the agent's pipe: one Request from a local client, one
// Response from the agent, each a compact JSON record.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"

namespace wendloft {

struct Request {
  std::string method;              // "GET", "POST", "PUT", "DELETE"
  std::string path;                // "/local/status?dev=1", "/v1/partners"
  std::optional<json::Value> body; // absent when the client sent none (or null)
};

struct Response {
  std::uint16_t status = 200;
  json::Value body;  // null when there is nothing to say
  // The agent quits once the client has this reply (not part of the message).
  bool quit_after_reply = false;
};

// {"method":..,"path":..,"body":..}: declared key order, the body as null when absent.
std::string write_request(const Request& request);
// {"status":..,"body":..}.
std::string write_response(const Response& response);

// Object or array form; a repeated or missing required member, a wrong type or
// anything but white space after the value fails the whole message.
std::expected<Request, json::Error> read_request(std::string_view bytes);
std::expected<Response, json::Error> read_response(std::string_view bytes);

}  // namespace wendloft
