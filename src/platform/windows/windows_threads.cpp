// Worker threads on Windows: names through SetThreadDescription, looked up at
// run time (Windows 10 1607 and later have it; without it threads go unnamed),
// and the lowest normal thread priority for background work.
#include "platform/threads.hpp"

#include <windows.h>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PCWSTR description);

void name_this_thread(const std::string& name) {
  static const auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) (void)set_description(::GetCurrentThread(), win32::to_wide(name).c_str());
}

}  // namespace

void prepare_this_thread(const std::string& name, ThreadPriority priority) {
  name_this_thread(name);
  if (priority == ThreadPriority::background) (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace wendloft::platform
