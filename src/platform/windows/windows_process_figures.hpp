#pragma once
// CPU time and memory of a process by its handle: the system figures read them for
// this process, the benchmarks for the agent they start.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/system_figures.hpp"

namespace wendloft::platform::win32 {

struct ProcessMemory {
  std::uint64_t working_set_bytes = 0;
  std::uint64_t private_bytes = 0;
};

// Kernel and user time of all its threads, ended ones too (GetProcessTimes);
// nothing without the query right.
std::optional<ProcessTimes> process_times_of(HANDLE process);
// Its working set and private usage (GetProcessMemoryInfo's extended counters).
std::optional<ProcessMemory> process_memory_of(HANDLE process);

}  // namespace wendloft::platform::win32
