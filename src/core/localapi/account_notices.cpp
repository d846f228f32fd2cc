#include "core/localapi/account_notices.hpp"

#include <mutex>
#include <string>

#include "core/api/api_client.hpp"
#include "core/api/monitoring.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/log/log.hpp"

namespace wendloft {
namespace {

const char* word(bool value) { return value ? "true" : "false"; }

}  // namespace

void user_sign_out(SessionHost& host, platform::HttpTransport& http, const LastSyncRound& sync_round) {
  sync_round(false, "sign-out");
  if (const auto session = session_snapshot(host)) {
    const auto emailed = post_monitoring(api_session(*session, http), "account", "off");
    log_line_owned(std::string("monitoring-account-off ok=") + word(emailed.has_value()));
  }
  sign_out(host, "user");
}

void report_monitoring_off(SessionHost& host, platform::HttpTransport& http, const LastSyncRound& sync_round,
                           std::string_view reason) {
  if (const auto session = session_snapshot(host)) {
    const auto emailed = post_monitoring(api_session(*session, http), "screen", "off");
    log_line_owned("monitoring-screen-off reason=" + log_text(reason) + " ok=" + word(emailed.has_value()) +
                   " emailed=" + word(emailed.value_or(false)));
    if (emailed) {
      std::lock_guard lock(host.state_lock());
      host.state().reported_off = true;
      save_state(host.state());
    }
  }
  sync_round(false, reason);
}

Response delete_account(SessionHost& host, platform::HttpTransport& http) {
  const auto session = session_snapshot(host);
  if (!session) return error_reply(401, "unauthorized");
  const auto reply = api_request(api_session(*session, http), "DELETE", "v1/account", std::nullopt);
  if (!reply) return request_error_reply(reply.error());
  sign_out(host, "account-deleted");
  return empty_reply();
}

}  // namespace wendloft
