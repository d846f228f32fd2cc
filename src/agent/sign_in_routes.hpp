#pragma once
// The server choice and the sign-in flows on the published agent context.
#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

Response choose_server(const std::optional<json::Value>& body);
Response start_browser_sign_in();
Response password_sign_in(const std::optional<json::Value>& body, bool register_account);
Response finish_browser_sign_in(std::string_view callback);

}  // namespace wendloft
