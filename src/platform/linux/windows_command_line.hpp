#pragma once
// Command lines split the way Windows programs split them.
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::platform::linux_desktop {

// The arguments of a command line by the standard Windows rules: the program
// name runs to the next white space, or between quotes when it starts with
// one (no escapes inside it); later arguments are separated by white space
// outside quotes, 2n backslashes before a quote give n backslashes and the
// quote toggles quoting, 2n+1 give n and a literal quote, other backslashes
// stay, and "" inside quotes is a literal quote.
std::vector<std::string> split_windows_command_line(std::string_view line);

}  // namespace wendloft::platform::linux_desktop
