#pragma once
// The "sync" thread and the one-shot model check, on the published agent context.
#include "agent/sync_nudges.hpp"

namespace wendloft {

// Body of the thread "sync": rounds for every reason on the agent channel
// (`nudges`, its receiving end) and at each timer, for the agent's whole life.
void sync_thread(NudgeReceiver nudges);

// Body of a one-shot thread: one model check on the signed-in session.
void models_check_thread();

}  // namespace wendloft
