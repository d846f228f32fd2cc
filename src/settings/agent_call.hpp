#pragma once
// How the settings process reaches the agent: one pipe Request, its Response,
// nothing when the agent cannot be reached or its reply is unreadable.
#include <functional>
#include <optional>

#include "core/pipe/pipe_messages.hpp"

namespace wendloft::settings {

using AgentCall = std::function<std::optional<Response>(const Request&)>;

}  // namespace wendloft::settings
