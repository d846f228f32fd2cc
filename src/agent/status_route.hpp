#pragma once
// "/local/status": the status document from the agent's shared context.
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

// Always 200. Holds the sign-in lock throughout and takes every other lock
// alone and briefly; the developer extras and the log only when asked for.
Response build_status(bool log, bool dev);

}  // namespace wendloft
