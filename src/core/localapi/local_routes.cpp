#include "core/localapi/local_routes.hpp"

#include "core/localapi/local_replies.hpp"

namespace wendloft {
namespace {

constexpr std::string_view kIdMark = "{id}";

bool matches_pattern(std::string_view pattern, std::string_view path) {
  const auto mark = pattern.find(kIdMark);
  if (mark == std::string_view::npos) return pattern == path;
  const std::string_view prefix = pattern.substr(0, mark);
  const std::string_view suffix = pattern.substr(mark + kIdMark.size());
  if (path.size() < prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix))
    return false;
  return is_valid_id(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
}

}  // namespace

RoutePath split_route_path(std::string_view path) {
  const auto question = path.find('?');
  if (question == std::string_view::npos) return {path, {}};
  return {path.substr(0, question), path.substr(question + 1)};
}

std::optional<LocalRoute> find_local_route(std::string_view method, std::string_view route_path) {
  for (const auto& row : LOCAL_ROUTES)
    if (row.method == method && row.path == route_path) return row.route;
  return std::nullopt;
}

bool proxy_allowed(std::string_view method, std::string_view route_path) {
  for (const auto& row : PROXY_ALLOW_LIST)
    if (row.method == method && matches_pattern(row.path, route_path)) return true;
  return false;
}

Response route_request(const LocalHandlers& handlers, const ProxyHandler& proxy, const Request& request) {
  const RoutePath split = split_route_path(request.path);
  if (const auto route = find_local_route(request.method, split.path))
    return handlers[static_cast<std::size_t>(*route)](RouteCall{request, split.query});
  if (split.path.starts_with("/v1/")) return proxy(request, split.path);
  return error_reply(404, "not_found");
}

StatusFlags status_flags(std::string_view query) {
  return {query.find("log=1") != std::string_view::npos, query.find("dev=1") != std::string_view::npos};
}

}  // namespace wendloft
