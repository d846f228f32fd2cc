#pragma once
// The local API's route table and the dispatch of one request: "/local/" paths
// to the agent's own handlers, allow-listed "/v1/" requests to the server
// proxy, everything else refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

enum class LocalRoute : std::uint8_t {
  status,
  put_developer,
  reset,
  choose_server,
  sign_out,
  register_account,
  password_sign_in,
  browser_sign_in,
  auth_callback,
  uninstall,
  stop_for_update,
  tuning_sync,
  models_check,
  models_delete,
  delete_account,
  episodes_reset,
  onboarding_complete,
  reset_tuning,
};
inline constexpr std::size_t LOCAL_ROUTE_COUNT = 18;

struct LocalRouteRow {
  std::string_view method;
  std::string_view path;  // compared exactly, without the query
  LocalRoute route;
};

inline constexpr std::array<LocalRouteRow, LOCAL_ROUTE_COUNT> LOCAL_ROUTES{{
    {"GET", "/local/status", LocalRoute::status},
    {"PUT", "/local/developer", LocalRoute::put_developer},
    {"POST", "/local/reset", LocalRoute::reset},
    {"POST", "/local/server", LocalRoute::choose_server},
    {"POST", "/local/signout", LocalRoute::sign_out},
    {"POST", "/local/register", LocalRoute::register_account},
    {"POST", "/local/signin/password", LocalRoute::password_sign_in},
    {"POST", "/local/signin/browser", LocalRoute::browser_sign_in},
    {"POST", "/local/auth-callback", LocalRoute::auth_callback},
    {"POST", "/local/uninstall", LocalRoute::uninstall},
    {"POST", "/local/stop-for-update", LocalRoute::stop_for_update},
    {"POST", "/local/tuning/sync", LocalRoute::tuning_sync},
    {"POST", "/local/models/check", LocalRoute::models_check},
    {"POST", "/local/models/delete", LocalRoute::models_delete},
    {"POST", "/local/delete-account", LocalRoute::delete_account},
    {"POST", "/local/episodes/reset", LocalRoute::episodes_reset},
    {"POST", "/local/onboarding-complete", LocalRoute::onboarding_complete},
    {"POST", "/local/developer/reset-tuning", LocalRoute::reset_tuning},
}};

struct ProxyRow {
  std::string_view method;
  std::string_view path;  // "{id}" stands for one segment that passes is_valid_id
};

inline constexpr std::array<ProxyRow, 12> PROXY_ALLOW_LIST{{
    {"GET", "/v1/settings"},
    {"PUT", "/v1/settings"},
    {"GET", "/v1/partners"},
    {"POST", "/v1/partners"},
    {"DELETE", "/v1/partners/{id}"},
    {"GET", "/v1/devices"},
    {"DELETE", "/v1/devices/{id}"},
    {"GET", "/v1/reports"},
    {"POST", "/v1/reports/send-now"},
    {"POST", "/v1/reports/{id}/false-alarm"},
    {"POST", "/v1/test-mode"},
    {"DELETE", "/v1/test-mode"},
}};

// The path before its first '?', and the query after it (empty without one).
struct RoutePath {
  std::string_view path;
  std::string_view query;
};
RoutePath split_route_path(std::string_view path);

std::optional<LocalRoute> find_local_route(std::string_view method, std::string_view route_path);
bool proxy_allowed(std::string_view method, std::string_view route_path);

// What a local handler is given: the request and its query text.
struct RouteCall {
  const Request& request;
  std::string_view query;
};
using LocalHandler = std::function<Response(const RouteCall&)>;
// One handler per LocalRoute, in its order.
using LocalHandlers = std::array<LocalHandler, LOCAL_ROUTE_COUNT>;
// Passes a "/v1/" request on to the server (allow-list included).
using ProxyHandler = std::function<Response(const Request&, std::string_view route_path)>;

// The handler of a matching LOCAL_ROUTES row; else the proxy for "/v1/"
// paths; else 404 "not_found".
Response route_request(const LocalHandlers& handlers, const ProxyHandler& proxy, const Request& request);

// The status route's flags: plain substring tests anywhere in the query.
struct StatusFlags {
  bool log = false;
  bool dev = false;
};
StatusFlags status_flags(std::string_view query);

}  // namespace wendloft
