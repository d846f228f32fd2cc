#pragma once
// The keyword lists built into the program, used until the server's tuning sends its own.
#include <string_view>

namespace wendloft {

// One entry per line with CR LF line ends; lines starting with "#" are comments.
extern const std::string_view BUILTIN_EXPLICIT_KEYWORDS;
extern const std::string_view BUILTIN_AMBIGUOUS_KEYWORDS;

}  // namespace wendloft
