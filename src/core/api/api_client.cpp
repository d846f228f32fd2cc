#include "core/api/api_client.hpp"

#include <array>

#include "core/api/reply_record.hpp"
#include "core/http/request.hpp"
#include "core/json/record.hpp"
#include "core/state/state.hpp"

namespace wendloft {

std::expected<ErrorBody, json::Error> read_error_body(const json::Value& value) {
  static constexpr std::array<std::string_view, 1> kFields{"error"};
  ErrorBody body;
  json::Record record(value, "struct ErrorBody", kFields);
  record.required(0, body.error);
  return record.finish(std::move(body));
}

ApiSession api_session(const SessionSnapshot& snapshot, platform::HttpTransport& http) {
  return {snapshot.base_url, http, snapshot.token};
}

std::string join_url(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  while (path.starts_with('/')) path.remove_prefix(1);
  std::string url(base);
  url += '/';
  url += path;
  return url;
}

std::expected<std::string, RequestError> api_request(const ApiSession& session, std::string_view method,
                                                     std::string_view path, std::optional<std::string_view> body) {
  const std::string url = join_url(session.base_url, path);
  std::optional<std::string_view> token;
  if (session.token) token = *session.token;
  auto reply = http_request(session.http, method, url, token, body);
  if (!reply) return std::unexpected(RequestError::transport());
  if (reply->status == 401) return std::unexpected(RequestError::unauthorized());
  if (reply->status >= 200 && reply->status <= 299) return std::move(reply->body);
  std::optional<std::string> code;
  if (auto error = read_reply(reply->body, read_error_body)) code = std::move(error->error);
  return std::unexpected(RequestError::http(reply->status, std::move(code)));
}

}  // namespace wendloft
