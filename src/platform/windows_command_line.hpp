#pragma once
// Command lines split and joined the way Windows programs read them; the
// Windows process spawn joins, the Linux registry's desktop entries split.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::platform {

// The arguments of a command line by the standard Windows rules: the program
// name runs to the next white space, or between quotes when it starts with
// one (no escapes inside it); later arguments are separated by white space
// outside quotes, 2n backslashes before a quote give n backslashes and the
// quote toggles quoting, 2n+1 give n and a literal quote, other backslashes
// stay, and "" inside quotes is a literal quote.
std::vector<std::string> split_windows_command_line(std::string_view line);

// The command line that those rules read back as exactly `argv`: the program
// name in quotes, each other argument quoted when it is empty or holds white
// space or a quote, with the backslashes before a quote (or before the
// closing quote) doubled and the quote escaped. Nothing when `argv` is empty
// or the program name is empty or holds a quote, which no file name can.
std::optional<std::string> join_windows_command_line(const std::vector<std::string>& argv);

}  // namespace wendloft::platform
