#pragma once
// Who runs a process: the text form ("S-1-5-21-…") of its token's user SID.
#include <windows.h>

#include <string>

namespace wendloft::platform::win32 {

inline constexpr const char* LOCAL_SYSTEM_SID = "S-1-5-18";

// The user SID text of the process behind `process` (opened with at least
// PROCESS_QUERY_LIMITED_INFORMATION); empty on any failure.
std::string user_sid_of_process(HANDLE process);

// The same for the process with id `pid`; empty when it cannot be opened.
std::string user_sid_of_process_id(DWORD pid);

}  // namespace wendloft::platform::win32
