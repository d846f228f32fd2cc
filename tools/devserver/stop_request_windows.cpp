// Console control events arrive on a thread of the system's; the handler only
// sets an event that the waiting thread reads, and says the event is handled,
// so the process is not ended before the server has stopped.
#include <windows.h>

#include "devserver/stop_request.hpp"

namespace wendloft::devserver {
namespace {

HANDLE stop_event = nullptr;

BOOL WINAPI on_control(DWORD) {
  ::SetEvent(stop_event);
  return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
  stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(on_control, TRUE);
}

void StopRequest::wait() { ::WaitForSingleObject(stop_event, INFINITE); }

}  // namespace wendloft::devserver
