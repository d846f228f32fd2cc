#pragma once
// Ending the agent on a local request: no question, no deadline.
namespace wendloft {

// Sets the quitting flag and posts the quit message to the agent window (when
// there is one; a failed post is ignored).
void request_quit();

}  // namespace wendloft
