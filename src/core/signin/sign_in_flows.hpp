#pragma once
// Choosing the server and signing the device in: by password, by registration,
// or in the browser with a proof key. The sign-in lock is held only to copy or
// change the slot, never over a server call.
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api_client.hpp"
#include "core/json/error.hpp"
#include "core/json/value.hpp"
#include "core/pipe/pipe_messages.hpp"
#include "core/signin/sign_in_slot.hpp"
#include "core/state/session.hpp"
#include "platform/http.hpp"
#include "platform/random.hpp"

namespace wendloft {

// What the sign-in flows need from the agent context.
class SignInHost {
 public:
  virtual ~SignInHost() = default;
  // State, token and data protection, as sign-out and the session snapshot use them.
  virtual SessionHost& session() = 0;
  virtual platform::HttpTransport& http() = 0;
  virtual std::mutex& sign_in_lock() = 0;
  virtual SignInSlot& sign_in_slot() = 0;
  virtual std::string install_id() = 0;
  // device_name() of the computer's name.
  virtual std::string device_name() = 0;
  // The computer's time zone as an IANA id; none when it cannot be read.
  virtual std::optional<std::string> time_zone() = 0;
  virtual platform::RandomSource& random() = 0;
  // Nudges the sync thread with "sign-in".
  virtual void send_sign_in_nudge() = 0;
  virtual void open_settings_window() = 0;
};

// The reply of "v1/info"; only `auth` is used.
struct ServerInfo {
  std::string version;
  std::string mode;
  std::string auth;
};
std::expected<ServerInfo, json::Error> read_server_info(const json::Value& value);

// The reply of the token requests.
struct TokenResponse {
  std::string token;
};
std::expected<TokenResponse, json::Error> read_token_response(const json::Value& value);

// {"install_id", "name", "platform"}.
json::Value device_json(std::string name, std::string install_id, std::string platform);

// POSTs `body` as compact JSON to `path` without a bearer token; a 2xx reply
// that is no TokenResponse is Transport.
std::expected<std::string, RequestError> request_token(const ApiSession& session, std::string_view path,
                                                       const json::Value& body);

// "/local/server".
Response choose_server(SignInHost& host, const std::optional<json::Value>& body);
// "/local/signin/browser": 200 {"url": the sign-in address}.
Response start_browser_sign_in(SignInHost& host);
// "/local/signin/password" (`register_account` false) and "/local/register" (true).
Response password_sign_in(SignInHost& host, const std::optional<json::Value>& body, bool register_account);
// "/local/auth-callback" with the callback address the browser was sent to.
Response finish_browser_sign_in(SignInHost& host, std::string_view callback);
// Records and logs a failed browser sign-in, brings the settings window forward: 400 {"error": code}.
Response fail_sign_in(SignInHost& host, std::string_view code);
// Stores the token, makes `server` the agent's server, sends the time zone and
// wakes the agent; false, with nothing changed, when the token cannot be stored.
bool complete_sign_in(SignInHost& host, const ServerConfig& server, const std::string& token);

}  // namespace wendloft
