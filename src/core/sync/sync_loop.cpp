#include "core/sync/sync_loop.hpp"

#include "core/sync/sync_round.hpp"

namespace wendloft {

void run_sync_loop(SyncHost& host, const WaitForNudge& wait, std::chrono::milliseconds timer) {
  send_screen_on_notice(host);
  bool tuning_checked = false;
  for (;;) {
    const NudgeWait next = wait(std::chrono::steady_clock::now() + timer);
    if (next.kind == NudgeWait::Kind::closed) return;
    const std::string_view reason = next.kind == NudgeWait::Kind::timeout ? "timer" : next.reason;
    const bool signed_in = is_signed_in(host.session());
    if (!signed_in) continue;
    sync_round(host, heartbeat_sharing(host.scanner_flags(), signed_in), reason, &tuning_checked);
  }
}

}  // namespace wendloft
