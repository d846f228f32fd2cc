#pragma once
// The "/v1/" proxy: an allow-listed request of the settings page passed on to
// the server with the device's token, the reply handed back as it came.
#include <string_view>

#include "core/pipe/pipe_messages.hpp"
#include "core/state/session.hpp"
#include "platform/http.hpp"

namespace wendloft {

// 403 "not_allowed" outside PROXY_ALLOW_LIST; 401 "unauthorized" without a
// session (nothing sent); 503 "offline" without a usable reply or for one too
// long for the pipe; a 401 signs the device out. Otherwise the server's status
// and body (JSON, else null). A 2xx reply applies returned server settings or,
// for "/v1/test-mode", stores the test-mode end, then wakes the scanner.
Response proxy_request(SessionHost& host, platform::HttpTransport& http, const Request& request,
                       std::string_view route_path);

}  // namespace wendloft
