#pragma once
// The program's one log: "wendloft.log" in the data folder, rotated by size.
#include <cstdint>
#include <string>
#include <string_view>

namespace wendloft {

// A log file larger than this is renamed to "wendloft.log.1" before the next line.
inline constexpr std::uintmax_t LOG_ROTATE_BYTES = 262'144;

// Appends "{utc time} [{pid}] {message}\n". Never fails towards the caller.
void log_line(std::string_view message);
void log_line_owned(std::string message);

// Makes text from outside (server, screen, files) safe inside a log line: control
// characters and backslashes are written as escapes, so no line can be forged.
std::string log_text(std::string_view outside_text);

}  // namespace wendloft
