#pragma once
// How the settings process reaches the agent: one request over the agent's
// local socket, nothing when the agent cannot be reached or its reply is unreadable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/json/value.hpp"

namespace wendloft::settings {

struct AgentRequest {
  std::string method;
  std::string path;  // with "?" and the query when there is one
  json::Value body;  // null when there is none
};

struct AgentReply {
  std::uint16_t status = 0;
  json::Value body;
};

using AgentCall = std::function<std::optional<AgentReply>(const AgentRequest&)>;

}  // namespace wendloft::settings
