#pragma once
// Comparisons of protocol text that ignore ASCII letter case only.
#include <string_view>

namespace wendloft {

// Equal when A-Z and a-z are taken as the same; every other byte must match.
bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);

}  // namespace wendloft
