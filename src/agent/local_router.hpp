#pragma once
// The agent's local API: the handler of every LOCAL_ROUTES row, the server
// proxy, and the "pipe" thread that serves them.
#include "core/localapi/local_routes.hpp"
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

// The agent's handlers, one per LocalRoute. Rows whose handlers are not in
// the tree yet answer 404 "not_found".
const LocalHandlers& agent_local_handlers();

// Answers one local request; may take as long as it needs.
Response route_request(const Request& request);

// Body of the agent's "pipe" thread: serves the local API for the life of the
// process; returns only when the socket cannot be made private.
void pipe_thread();

}  // namespace wendloft
