// Process and machine figures on Windows: GetProcessTimes, the extended memory
// counters, the active processors of every group and GetSystemPowerStatus.
#include "platform/system_figures.hpp"

#include <windows.h>
#include <psapi.h>

#include "platform/windows/windows_process_figures.hpp"

namespace wendloft::platform {

namespace win32 {

namespace {

std::uint64_t ticks_of(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::optional<ProcessTimes> process_times_of(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return ProcessTimes{ticks_of(kernel), ticks_of(user)};
}

std::optional<ProcessMemory> process_memory_of(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    return std::nullopt;
  return ProcessMemory{counters.WorkingSetSize, counters.PrivateUsage};
}

}  // namespace win32

namespace {

class WindowsSystemFigures final : public SystemFigures {
 public:
  std::optional<ProcessTimes> process_times() override { return win32::process_times_of(::GetCurrentProcess()); }

  std::optional<std::uint64_t> working_set_bytes() override {
    auto memory = win32::process_memory_of(::GetCurrentProcess());
    if (!memory) return std::nullopt;
    return memory->working_set_bytes;
  }

  std::optional<std::uint64_t> private_bytes() override {
    auto memory = win32::process_memory_of(::GetCurrentProcess());
    if (!memory) return std::nullopt;
    return memory->private_bytes;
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
