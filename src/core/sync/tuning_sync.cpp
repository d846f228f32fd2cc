#include "core/sync/tuning_sync.hpp"

#include "core/api/api_client.hpp"
#include "core/modelsync/sync_models.hpp"
#include "core/state/state.hpp"
#include "core/sync/tuning_fetch.hpp"

namespace wendloft {

void tuning_sync(SyncHost& host, std::int64_t now_ms) {
  const std::optional<SessionSnapshot> snapshot = session_snapshot(host.session());
  if (!snapshot) return;
  const ApiSession session = api_session(*snapshot, host.http());
  fetch_tuning(host, session, now_ms);
  sync_models(host, session);
}

}  // namespace wendloft
