#pragma once
// Windows.Globalization.Calendar's time zone, with the runtime's own answer
// kept for those who need the reason.
#include <expected>
#include <string>

#include "platform/windows/windows_winrt.hpp"

namespace wendloft::platform::win32 {

// The time zone of a new Calendar (the system's, as an IANA name), or the failed call.
std::expected<std::string, WinRtError> calendar_time_zone();

}  // namespace wendloft::platform::win32
