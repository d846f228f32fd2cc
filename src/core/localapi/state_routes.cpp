#include "core/localapi/state_routes.hpp"

#include <mutex>

#include "core/log/log.hpp"

namespace wendloft {

void complete_onboarding(SessionHost& host) {
  std::lock_guard lock(host.state_lock());
  host.state().onboarding_complete = true;
  save_state(host.state());
}

void reset_tuning_overrides(SessionHost& host) {
  std::lock_guard lock(host.state_lock());
  Developer& developer = host.state().developer;
  const bool metered_downloads = developer.metered_downloads;
  developer = Developer{};
  developer.metered_downloads = metered_downloads;
  save_state(host.state());
  log_line("developer-reset-tuning");
}

void reset_state(SessionHost& host) {
  std::lock_guard lock(host.state_lock());
  host.state() = State{};
  save_state(host.state());
}

}  // namespace wendloft
