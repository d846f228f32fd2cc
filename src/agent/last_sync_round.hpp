#pragma once
// The server work that local requests start on the agent's session: a last
// sync round on the caller's thread, and a model check on a thread of its own.
#include <string_view>

namespace wendloft {

// One sync round with the heartbeat's `sharing`, waiting for one in progress;
// no tuning fetch and no model check go with it.
void last_sync_round(bool sharing, std::string_view reason);

// Starts a one-shot, unnamed thread that checks the models; returns at once.
void start_models_check();

}  // namespace wendloft
