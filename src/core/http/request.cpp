#include "core/http/request.hpp"

#include "core/http/headers.hpp"
#include "core/http/url.hpp"
#include "core/version.hpp"

namespace wendloft {

platform::HttpSettings default_http_settings() {
  platform::HttpSettings settings;
  settings.user_agent = USER_AGENT;
  settings.connect_timeout = std::chrono::milliseconds(20'000);
  settings.stall_timeout = std::chrono::seconds(30);
  return settings;
}

std::unique_ptr<HttpTransport> open_http_session() { return platform::open_http_transport(default_http_settings()); }

BodySink collect_body_sink(std::string& body) {
  return [&body](std::string_view chunk) {
    body.append(chunk);
    return body.size() <= MAX_BODY_BYTES;
  };
}

std::optional<std::uint16_t> winhttp_request(HttpTransport& http, std::string_view method, std::string_view url,
                                             std::optional<std::string_view> token,
                                             std::optional<std::string_view> body, bool stream,
                                             const BodySink& sink) {
  if (!is_allowed_url(url)) return std::nullopt;
  auto target = split_url(url);
  if (!target) return std::nullopt;
  auto headers = request_headers(body.has_value(), token);
  if (!headers) return std::nullopt;

  platform::HttpExchange exchange;
  exchange.method = std::string(method);
  exchange.secure = target->secure;
  exchange.host = std::move(target->host);
  exchange.port = target->port;
  exchange.path = std::move(target->path);
  exchange.headers = std::move(*headers);
  if (body) exchange.body = std::string(*body);
  exchange.stream = stream;
  return http.exchange(exchange, sink);
}

std::optional<HttpReply> http_request(HttpTransport& http, std::string_view method, std::string_view url,
                                      std::optional<std::string_view> token, std::optional<std::string_view> body) {
  HttpReply reply;
  auto status = winhttp_request(http, method, url, token, body, false, collect_body_sink(reply.body));
  if (!status) return std::nullopt;
  reply.status = *status;
  return reply;
}

std::optional<std::uint16_t> http_get_stream(HttpTransport& http, std::string_view url,
                                             std::optional<std::string_view> token, const BodySink& sink) {
  return winhttp_request(http, "GET", url, token, std::nullopt, true, sink);
}

}  // namespace wendloft
