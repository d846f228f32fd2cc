#pragma once
// The computer's time zone, as the calendar of the user's session reports it.
#include <optional>
#include <string>

namespace wendloft::platform {

// The system's time zone as an IANA time-zone name ("Europe/Oslo"); none when
// the system cannot tell.
std::optional<std::string> host_time_zone();

}  // namespace wendloft::platform
