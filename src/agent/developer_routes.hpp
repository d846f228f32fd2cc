#pragma once
// The Developer page's routes on the published agent context.
#include <optional>

#include "core/json/value.hpp"
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

// PUT "/local/developer".
Response put_developer(const std::optional<json::Value>& body);

// "/local/models/delete": 200 {"deleted": bool}, or 400 "invalid" for a body
// without a known slot id.
Response delete_model(const std::optional<json::Value>& body);

// Body of the one-shot thread of "/local/tuning/sync".
void tuning_sync_thread();

// Starts a one-shot, unnamed tuning-sync thread; returns at once.
void start_tuning_sync();

}  // namespace wendloft
