#pragma once
// What sets off a test alert while test mode runs.
#include <string_view>

namespace wendloft {

// The reserved documentation domain that the settings page names to the user.
inline constexpr std::string_view TEST_DOMAIN = "example.com";

// True when the lower-cased text contains "dog" anywhere (inside longer words
// too) or the test domain.
bool is_test_input(std::string_view text);

}  // namespace wendloft
