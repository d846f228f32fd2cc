#include "settings/web_host.hpp"

#include <system_error>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "settings/web_link.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft::settings {

namespace {

constexpr std::string_view API_PREFIX = "/api";
constexpr std::string_view SIGN_IN_BROWSER_PATH = "/local/signin/browser";

struct SplitUri {
  std::string_view path;
  std::optional<std::string_view> query;  // present, perhaps empty, when the URI holds "?"
};

SplitUri split_uri(std::string_view uri) {
  SplitUri split;
  const std::size_t mark = uri.find('?');
  split.path = uri.substr(0, mark);
  if (mark != std::string_view::npos) split.query = uri.substr(mark + 1);
  if (split.path.empty()) split.path = "/";
  return split;
}

const WebRoute* find_route(std::string_view path) {
  for (const WebRoute& route : SETTINGS_WEB_ROUTES)
    if (route.path == path) return &route;
  return nullptr;
}

// The body as one JSON value; nothing when it is empty or not JSON.
std::optional<json::Value> json_body(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::string compact_in_order(const json::Value& value) {
  json::Writer writer;
  writer.value_in_order(value);
  return writer.take();
}

void open_logs(const WebHostServices& services) {
  const std::filesystem::path folder = services.data_folder();
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) services.opener->open(platform::path_to_utf8(folder));
}

WebResponse forward_to_agent(const WebRequest& request, const SplitUri& uri, const WebHostServices& services) {
  const std::string_view agent_path = uri.path.substr(API_PREFIX.size());
  Request forwarded{request.method, std::string(agent_path), json_body(request.body)};
  if (uri.query) forwarded.path.append("?").append(*uri.query);
  const std::optional<Response> reply = services.agent(forwarded);
  if (!reply) return build_web_response(503, "application/json", R"({"error":"agent"})");
  if (agent_path == SIGN_IN_BROWSER_PATH && reply->body.type == json::Type::object) {
    const json::Value* url = reply->body.find("url");
    if (url != nullptr && url->type == json::Type::string) open_web_link(url->text, *services.opener);
  }
  return build_web_response(reply->status, "application/json", compact_in_order(reply->body));
}

}  // namespace

WebResponse build_web_response(std::uint16_t status, std::string_view content_type, std::string body) {
  return {status,
          {{"content-type", std::string(content_type)},
           {"cache-control", "no-store"},
           {"content-security-policy", std::string(SETTINGS_CSP)}},
          std::move(body)};
}

WebResponse settings_reply(const WebRequest& request, const WebHostServices& services) {
  const SplitUri uri = split_uri(request.uri);
  if (const WebRoute* route = find_route(uri.path)) {
    if (route->kind == WebRouteKind::open_logs) {
      open_logs(services);
      return build_web_response(200, route->content_type, "{}");
    }
    return build_web_response(200, route->content_type, std::string(route->file()));
  }
  if (uri.path.starts_with(API_PREFIX)) return forward_to_agent(request, uri, services);
  return build_web_response(404, "text/plain", "not found");
}

void serve_settings_request(WebRequest request, WebResponder responder, const WebHostServices& services) {
  responder(settings_reply(request, services));
}

}  // namespace wendloft::settings
