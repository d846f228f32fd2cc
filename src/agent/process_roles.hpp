#pragma once
// Small process routines shared by the program's roles.
#include <string>

namespace wendloft {

// The full path of the running executable; empty when the system cannot tell.
std::string exe_path_text();

}  // namespace wendloft
