#include "agent/local_router.hpp"

#include <mutex>

#include "agent/account_routes.hpp"
#include "agent/agent_context.hpp"
#include "agent/developer_routes.hpp"
#include "agent/last_sync_round.hpp"
#include "agent/request_quit.hpp"
#include "agent/sign_in_routes.hpp"
#include "agent/status_route.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/localapi/server_proxy.hpp"
#include "core/localapi/state_routes.hpp"
#include "core/log/log.hpp"
#include "core/pipe/pipe_transport.hpp"

namespace wendloft {
namespace {

Response not_found(const RouteCall&) { return error_reply(404, "not_found"); }

// The agent ends once the client has this reply: a hand-off run then sees
// its answer before it waits for the agent to go.
Response quitting_reply() {
  Response reply = empty_reply();
  reply.quit_after_reply = true;
  return reply;
}

Response status(const RouteCall& call) {
  const StatusFlags flags = status_flags(call.query);
  return build_status(flags.log, flags.dev);
}

Response sign_out_route(const RouteCall&) {
  user_sign_out();
  return empty_reply();
}

Response reset(const RouteCall&) {
  user_sign_out();
  AgentContext& agent = AGENT.expect();
  {
    std::lock_guard lock(agent.sign_in.mutex);
    agent.sign_in.value = SignInSlot{};
  }
  reset_state(agent.session);
  log_line("developer-reset");
  return empty_reply();
}

Response uninstall(const RouteCall&) {
  AGENT.expect();
  // Quitting from here on, as a tray Quit is once chosen: a sync round that waited
  // for the last round's lock must not report monitoring on again.
  agent_quitting = true;
  report_monitoring_off("uninstall");
  return quitting_reply();
}

Response stop_for_update(const RouteCall&) {
  AGENT.expect();
  last_sync_round(true, "update");
  log_line("agent-stop-for-update");
  return quitting_reply();
}

Response models_check(const RouteCall&) {
  start_models_check();
  return empty_reply();
}

Response delete_account_route(const RouteCall&) { return delete_account(); }

Response put_developer_route(const RouteCall& call) { return put_developer(call.request.body); }
Response models_delete_route(const RouteCall& call) { return delete_model(call.request.body); }
Response tuning_sync_route(const RouteCall&) {
  start_tuning_sync();
  return empty_reply();
}

Response choose_server_route(const RouteCall& call) { return choose_server(call.request.body); }
Response password_route(const RouteCall& call) { return password_sign_in(call.request.body, false); }
Response register_route(const RouteCall& call) { return password_sign_in(call.request.body, true); }
Response browser_sign_in_route(const RouteCall&) { return start_browser_sign_in(); }
Response auth_callback_route(const RouteCall& call) {
  return finish_browser_sign_in(body_string_field(call.request.body, "url").value_or(""));
}

Response episodes_reset(const RouteCall&) {
  AGENT.expect().episodes_reset = true;
  log_line("developer-reset-episodes");
  return empty_reply();
}

Response onboarding_complete(const RouteCall&) {
  complete_onboarding(AGENT.expect().session);
  return empty_reply();
}

Response reset_tuning(const RouteCall&) {
  reset_tuning_overrides(AGENT.expect().session);
  return empty_reply();
}

Response proxy(const Request& request, std::string_view route_path) {
  AgentContext& agent = AGENT.expect();
  return proxy_request(agent.session, *agent.http, request, route_path);
}

LocalHandlers make_handlers() {
  LocalHandlers handlers;
  handlers.fill(not_found);
  auto set = [&](LocalRoute route, LocalHandler handler) { handlers[static_cast<std::size_t>(route)] = std::move(handler); };
  set(LocalRoute::status, status);
  set(LocalRoute::reset, reset);
  set(LocalRoute::sign_out, sign_out_route);
  set(LocalRoute::uninstall, uninstall);
  set(LocalRoute::stop_for_update, stop_for_update);
  set(LocalRoute::models_check, models_check);
  set(LocalRoute::delete_account, delete_account_route);
  set(LocalRoute::episodes_reset, episodes_reset);
  set(LocalRoute::onboarding_complete, onboarding_complete);
  set(LocalRoute::reset_tuning, reset_tuning);
  set(LocalRoute::choose_server, choose_server_route);
  set(LocalRoute::password_sign_in, password_route);
  set(LocalRoute::register_account, register_route);
  set(LocalRoute::browser_sign_in, browser_sign_in_route);
  set(LocalRoute::auth_callback, auth_callback_route);
  set(LocalRoute::put_developer, put_developer_route);
  set(LocalRoute::models_delete, models_delete_route);
  set(LocalRoute::tuning_sync, tuning_sync_route);
  return handlers;
}

}  // namespace

const LocalHandlers& agent_local_handlers() {
  static const LocalHandlers handlers = make_handlers();
  return handlers;
}

Response route_request(const Request& request) { return route_request(agent_local_handlers(), proxy, request); }

void pipe_thread() {
  static const PipeService service{[](const Request& request) { return route_request(request); }, request_quit, {}};
  pipe_server(platform::system_local_pipes(), service);
}

}  // namespace wendloft
