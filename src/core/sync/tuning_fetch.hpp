#pragma once
// The daily fetch of the server's detection tuning: range-checked, stored in the
// state with the time of the check, summed up in the log and the tuning note.
#include <cstdint>

#include "core/api/api_client.hpp"
#include "core/sync/sync_host.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {

// Drops every value outside the range the agent accepts (it then falls back as
// if the server had not sent it) and cuts the version to 80 characters.
Tuning sanitize_tuning(Tuning tuning);

// GET "v1/config?client=windows": a tuning is stored, a 404 clears the stored
// one, both with tuningCheckedAt := `now_ms`; a failure changes nothing.
void fetch_tuning(SyncHost& host, const ApiSession& session, std::int64_t now_ms);

}  // namespace wendloft
