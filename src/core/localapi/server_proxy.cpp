#include "core/localapi/server_proxy.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "core/api/api_client.hpp"
#include "core/http/request.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/localapi/local_routes.hpp"
#include "core/pipe/pipe_transport.hpp"

namespace wendloft {
namespace {

void store_test_mode_end(SessionHost& host, const json::Value& body) {
  std::optional<std::string> test_until;
  if (body.type == json::Type::object)
    if (const json::Value* member = body.find("test_until"); member != nullptr && member->type == json::Type::string)
      test_until = member->text;
  std::lock_guard lock(host.state_lock());
  host.state().test_until = std::move(test_until);
  save_state(host.state());
}

void after_success(SessionHost& host, std::string_view route_path, const json::Value& body) {
  if (auto settings = read_server_settings(body)) {
    apply_server_settings(host, *settings);
  } else if (route_path == "/v1/test-mode") {
    store_test_mode_end(host, body);
  }
  host.set_wake_event();
}

}  // namespace

Response proxy_request(SessionHost& host, platform::HttpTransport& http, const Request& request,
                       std::string_view route_path) {
  if (!proxy_allowed(request.method, route_path)) return error_reply(403, "not_allowed");
  const auto session = session_snapshot(host);
  if (!session) return error_reply(401, "unauthorized");

  std::optional<std::string> body;
  if (request.body) body = json::to_compact(*request.body);
  const std::string url = join_url(session->base_url, route_path);
  const auto reply = http_request(http, request.method, url, session->token, body);
  if (!reply) return error_reply(503, "offline");
  if (reply->status == 401) {
    sign_out(host, "unauthorized");
    return error_reply(401, "unauthorized");
  }

  Response response{reply->status, json::parse(reply->body).value_or(json::Value::null_value())};
  // A reply the pipe cannot carry would reach the page as "agent unreachable".
  if (write_response(response).size() > PIPE_MESSAGE_LIMIT) return error_reply(503, "offline");
  if (reply->status >= 200 && reply->status <= 299) after_success(host, route_path, response.body);
  return response;
}

}  // namespace wendloft
