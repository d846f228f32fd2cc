#pragma once
// The tuning sync that the Developer page asks for outside the schedule.
#include <cstdint>

#include "core/sync/sync_host.hpp"

namespace wendloft {

// Signed in: fetches the tuning, then checks the models whatever the fetch
// gave. Signed out: does nothing. Leaves the sync thread's models-check flag alone.
void tuning_sync(SyncHost& host, std::int64_t now_ms);

}  // namespace wendloft
