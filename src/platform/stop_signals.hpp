#pragma once
// The session's request to end the agent (on Windows the end of the session;
// on Linux SIGTERM, SIGINT or SIGHUP), taken by the window thread's loop.

namespace wendloft::platform {

// Blocks the stop signals in the calling thread, so that every thread started
// after it has them blocked too and they wait for the calling thread's loop;
// one that reaches a thread which libraries started before (and which cannot
// block them) is handed on to the calling thread. Ignores broken-pipe
// signals. Call on the window thread before it starts any other thread.
void block_stop_signals();

// Ends the process at once with `code`, running no destructors or exit handlers.
[[noreturn]] void end_process_now(int code);

}  // namespace wendloft::platform
