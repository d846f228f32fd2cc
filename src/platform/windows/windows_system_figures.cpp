// Process and machine figures on Windows: GetProcessTimes, the extended memory
// counters, the active processors of every group and GetSystemPowerStatus.
#include "platform/system_figures.hpp"

#include <windows.h>
#include <psapi.h>

namespace wendloft::platform {

namespace {

std::uint64_t ticks_of(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::optional<PROCESS_MEMORY_COUNTERS_EX> memory_counters() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
    return std::nullopt;
  return counters;
}

class WindowsSystemFigures final : public SystemFigures {
 public:
  std::optional<ProcessTimes> process_times() override {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return std::nullopt;
    return ProcessTimes{ticks_of(kernel), ticks_of(user)};
  }

  std::optional<std::uint64_t> working_set_bytes() override {
    auto counters = memory_counters();
    if (!counters) return std::nullopt;
    return counters->WorkingSetSize;
  }

  std::optional<std::uint64_t> private_bytes() override {
    auto counters = memory_counters();
    if (!counters) return std::nullopt;
    return counters->PrivateUsage;
  }

  std::uint32_t processor_count() override { return ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); }

  std::optional<PowerStatus> power_status() override {
    SYSTEM_POWER_STATUS status{};
    if (!::GetSystemPowerStatus(&status)) return std::nullopt;
    // The fourth byte is SystemStatusFlag since Windows 10; MinGW still calls it Reserved1.
    return PowerStatus{status.ACLineStatus, status.Reserved1};
  }
};

}  // namespace

SystemFigures& system_figures() {
  static WindowsSystemFigures figures;
  return figures;
}

}  // namespace wendloft::platform
