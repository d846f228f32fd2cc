#include "core/signin/sign_in_flows.hpp"

#include <array>
#include <cstdint>

#include "core/api/reply_record.hpp"
#include "core/crypto/digest.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/localapi/status_document.hpp"
#include "core/log/log.hpp"
#include "core/panic.hpp"
#include "core/signin/text_routines.hpp"
#include "core/text/unicode.hpp"
#include "core/thresholds/thresholds.hpp"
#include "core/token/device_token.hpp"

namespace wendloft {
namespace {

// The server's contract names the device's platform so, whatever it runs on.
constexpr std::string_view kPlatform = "windows";

json::Value text(std::string value) { return json::Value::from_string(std::move(value)); }

ApiSession sign_in_session(SignInHost& host, const ServerConfig& server) {
  return {server.base_url, host.http(), std::nullopt};
}

std::optional<ServerConfig> chosen_server(SignInHost& host) {
  std::lock_guard lock(host.sign_in_lock());
  return host.sign_in_slot().server;
}

// The server chosen by a "/local/server" body, or the reply that refuses it.
std::expected<ServerConfig, Response> server_of(const std::optional<json::Value>& body) {
  const std::optional<std::string> mode = body_string_field(body, "mode");
  if (mode == "managed") return ServerConfig{ServerMode::managed, std::string(MANAGED_BASE_URL)};
  if (mode != "selfHosted") return std::unexpected(error_reply(400, "invalid"));
  const std::optional<std::string> url = body_string_field(body, "url");
  std::optional<std::string> base_url = url ? normalize_server_url(*url) : std::nullopt;
  if (!base_url) return std::unexpected(error_reply(400, "bad_url"));
  return ServerConfig{ServerMode::selfHosted, std::move(*base_url)};
}

std::string random_verifier(platform::RandomSource& random) {
  std::array<std::uint8_t, 32> bytes{};
  if (!random.fill(bytes)) panic("OS random source");
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string browser_sign_in_address(const ServerConfig& server, std::string_view challenge, std::string_view name,
                                    std::string_view install_id) {
  std::string address = join_url(server.base_url, "v1/auth/workos/start");
  address += "?challenge=" + percent_encode(challenge);
  address += "&platform=" + std::string(kPlatform);
  address += "&name=" + percent_encode(name);
  address += "&install_id=" + percent_encode(install_id);
  return address;
}

// The time zone goes with the new token; every failure here is ignored.
void send_time_zone(SignInHost& host, const ServerConfig& server, const std::string& token) {
  const std::optional<std::string> zone = host.time_zone();
  if (!zone) return;
  const std::string body = json::to_compact(json::Value::object({{"tz", text(*zone)}}));
  const ApiSession session{server.base_url, host.http(), token};
  const auto reply = api_request(session, "PUT", "v1/settings", body);
  if (!reply) return;
  if (auto settings = read_reply(*reply, read_server_settings)) apply_server_settings(host.session(), *settings);
}

}  // namespace

std::expected<ServerInfo, json::Error> read_server_info(const json::Value& value) {
  static constexpr std::array<std::string_view, 3> kFields{"version", "mode", "auth"};
  ServerInfo info;
  json::Record record(value, "struct ServerInfo", kFields);
  record.required(0, info.version).required(1, info.mode).required(2, info.auth);
  return record.finish(std::move(info));
}

std::expected<TokenResponse, json::Error> read_token_response(const json::Value& value) {
  static constexpr std::array<std::string_view, 1> kFields{"token"};
  TokenResponse response;
  json::Record record(value, "struct TokenResponse", kFields);
  record.required(0, response.token);
  return record.finish(std::move(response));
}

json::Value device_json(std::string name, std::string install_id, std::string platform) {
  return json::Value::object({{"install_id", text(std::move(install_id))},
                              {"name", text(std::move(name))},
                              {"platform", text(std::move(platform))}});
}

std::expected<std::string, RequestError> request_token(const ApiSession& session, std::string_view path,
                                                       const json::Value& body) {
  const auto reply = api_request(session, "POST", path, json::to_compact(body));
  if (!reply) return std::unexpected(reply.error());
  auto response = read_reply(*reply, read_token_response);
  if (!response) return std::unexpected(RequestError::transport());
  return std::move(response->token);
}

Response choose_server(SignInHost& host, const std::optional<json::Value>& body) {
  auto server = server_of(body);
  if (!server) return std::move(server.error());
  const auto reply = api_request(sign_in_session(host, *server), "GET", "v1/info", std::nullopt);
  if (!reply) return request_error_reply(reply.error());
  auto info = read_reply(*reply, read_server_info);
  if (!info) return error_reply(503, "offline");
  {
    std::lock_guard lock(host.sign_in_lock());
    host.sign_in_slot() = SignInSlot{*server, info->auth, std::nullopt, std::nullopt};
  }
  return {200, json::Value::object({{"auth", text(info->auth)}, {"server", server_config_json(*server)}})};
}

Response start_browser_sign_in(SignInHost& host) {
  const std::string name = host.device_name();
  const std::string install_id = host.install_id();
  std::string address;
  {
    std::lock_guard lock(host.sign_in_lock());
    SignInSlot& slot = host.sign_in_slot();
    if (!slot.server) return error_reply(400, "no_server");
    std::string verifier = random_verifier(host.random());
    const Sha256 digest = sha256_digest(verifier);
    const std::string challenge =
        base64url_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    address = browser_sign_in_address(*slot.server, challenge, name, install_id);
    slot.verifier = std::move(verifier);
    slot.error.reset();
  }
  log_line("auth-browser-url");
  return {200, json::Value::object({{"url", text(std::move(address))}})};
}

Response password_sign_in(SignInHost& host, const std::optional<json::Value>& body, bool register_account) {
  const std::optional<ServerConfig> server = chosen_server(host);
  if (!server) return error_reply(400, "no_server");
  const std::optional<std::string> username = body_string_field(body, "username");
  const std::optional<std::string> password = body_string_field(body, "password");
  if (!username || !password) return error_reply(400, "invalid");

  json::Value request = json::Value::object();
  request.set("device", device_json(host.device_name(), host.install_id(), std::string(kPlatform)));
  if (register_account) {
    const std::optional<std::string> email = body_string_field(body, "email");
    if (email && !unicode::trim_white_space(*email).empty()) request.set("email", text(*email));
    request.set("name", text(body_string_field(body, "name").value_or(*username)));
  }
  request.set("password", text(*password));
  request.set("username", text(*username));

  const auto token =
      request_token(sign_in_session(host, *server), register_account ? "v1/auth/register" : "v1/auth/login", request);
  if (!token) return request_error_reply(token.error());
  if (!complete_sign_in(host, *server, *token)) return error_reply(500, "token_store_failed");
  return empty_reply();
}

Response finish_browser_sign_in(SignInHost& host, std::string_view callback) {
  std::optional<ServerConfig> server;
  std::optional<std::string> verifier;
  {
    std::lock_guard lock(host.sign_in_lock());
    SignInSlot& slot = host.sign_in_slot();
    server = slot.server;
    verifier = std::exchange(slot.verifier, std::nullopt);
  }
  if (!server || !verifier) return fail_sign_in(host, "no_sign_in");
  if (query_param(callback, "error")) return fail_sign_in(host, "cancelled");
  std::optional<std::string> code = query_param(callback, "code");
  if (!code) return fail_sign_in(host, "failed");

  const json::Value body = json::Value::object({{"code", text(std::move(*code))}, {"verifier", text(*verifier)}});
  const auto token = request_token(sign_in_session(host, *server), "v1/auth/workos/token", body);
  if (!token) return fail_sign_in(host, token.error().code.value_or("failed"));
  if (!complete_sign_in(host, *server, *token)) return fail_sign_in(host, "failed");
  host.open_settings_window();
  return empty_reply();
}

Response fail_sign_in(SignInHost& host, std::string_view code) {
  {
    std::lock_guard lock(host.sign_in_lock());
    host.sign_in_slot().error = std::string(code);
  }
  log_line("auth-callback-failed " + log_text(code));
  host.open_settings_window();
  return error_reply(400, code);
}

bool complete_sign_in(SignInHost& host, const ServerConfig& server, const std::string& token) {
  SessionHost& session = host.session();
  if (!store_device_token(session.data_protection(), token)) {
    log_line("token-store-failed");
    return false;
  }
  {
    std::lock_guard lock(session.state_lock());
    State& state = session.state();
    state.server = server;
    save_state(state);
  }
  session.set_session_token(token);
  send_time_zone(host, server, token);
  log_line("auth-signed-in");
  host.send_sign_in_nudge();
  session.set_wake_event();
  session.post_status_changed();
  return true;
}

}  // namespace wendloft
