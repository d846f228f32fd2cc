#pragma once
// The program's version and the HTTP user agent built from it.
namespace wendloft {
inline constexpr const char* APP_VERSION = "0.3.2";
inline constexpr const char* USER_AGENT = "Wendloft-Windows/0.3.2";
}  // namespace wendloft
