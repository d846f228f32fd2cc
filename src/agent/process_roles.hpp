#pragma once
// Small process routines shared by the program's roles.
#include <string>

namespace wendloft {

// The full path of the running executable; empty when the system cannot tell.
std::string exe_path_text();

// Starts this executable with the one argument "--settings" without waiting for
// it; a failed start is logged as "settings-spawn-failed {reason}".
void open_settings_window();

}  // namespace wendloft
