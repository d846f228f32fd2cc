#pragma once
// The session's request to end the agent (on Windows the end of the session;
// on Linux SIGTERM, SIGINT or SIGHUP), awaited by the main thread.
#include <string_view>

namespace wendloft::platform {

// Blocks the stop signals in the calling thread, so that every thread started
// after it has them blocked too, and ignores broken-pipe signals. Call before
// any other thread starts.
void block_stop_signals();

// Waits until a stop signal arrives; its short name: "TERM", "INT" or "HUP".
std::string_view wait_stop_signal();

// Ends the process at once with `code`, running no destructors or exit handlers.
[[noreturn]] void end_process_now(int code);

}  // namespace wendloft::platform
