#pragma once
// The lock files that keep one agent and one settings window per session (in
// place of the named mutexes "Local\TessarnAgent" and "Local\TessarnSettings").
// Every role that takes or looks at one of them names it from here.
#include <string_view>

namespace wendloft {

inline constexpr std::string_view AGENT_LOCK = "TessarnAgent.lock";
inline constexpr std::string_view SETTINGS_LOCK = "TessarnSettings.lock";

}  // namespace wendloft
