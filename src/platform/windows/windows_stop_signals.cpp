// Stop requests on Windows are console control events, which the system
// delivers on a thread of its own, never by interrupting one of ours: the
// agent window takes them through its own handler once its loop runs, so
// there is nothing to block beforehand, and no broken-pipe signal exists.
#include "platform/stop_signals.hpp"

#include <windows.h>

namespace wendloft::platform {

void block_stop_signals() {}

// TerminateProcess rather than ExitProcess: no library's exit handlers or
// thread detach code runs while the worker threads may still hold locks.
void end_process_now(int code) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));  // not reached
}

}  // namespace wendloft::platform
