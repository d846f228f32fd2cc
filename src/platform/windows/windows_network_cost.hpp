#pragma once
// Windows.Networking.Connectivity behind the platform's network-cost
// interface, with the runtime's own answer kept for those who need the reason.
#include <cstdint>
#include <expected>
#include <optional>

#include "platform/windows/windows_winrt.hpp"

namespace wendloft::platform::win32 {

// NetworkCostType values.
enum class NetworkCostType : std::int32_t { unknown = 0, unrestricted = 1, fixed = 2, variable = 3 };

// The cost type of the Internet connection profile; none when there is no
// profile; the failed call when the runtime cannot tell.
std::expected<std::optional<NetworkCostType>, WinRtError> internet_cost_type();

}  // namespace wendloft::platform::win32
