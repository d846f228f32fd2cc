#pragma once
// Broken invariants end the process: the message is logged and written to
// standard error, then the process aborts.
#include <string_view>

namespace wendloft {

[[noreturn]] void panic(std::string_view message);

}  // namespace wendloft
