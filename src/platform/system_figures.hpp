#pragma once
// Figures about the running process and the machine: CPU time, memory, processors, power.
#include <cstdint>
#include <optional>

namespace wendloft::platform {

// Kernel and user time of the process, in 100-nanosecond units.
struct ProcessTimes {
  std::uint64_t kernel_ticks = 0;
  std::uint64_t user_ticks = 0;
};

// The system's power status as the power service reports it.
struct PowerStatus {
  // 0 offline (on battery), 1 online, 255 unknown.
  std::uint8_t ac_line_status = 255;
  // 1 while battery saver is on, else 0.
  std::uint8_t system_status_flag = 0;
};

class SystemFigures {
 public:
  virtual ~SystemFigures() = default;
  // Nothing when the system cannot tell.
  virtual std::optional<ProcessTimes> process_times() = 0;
  // The process's working set (resident memory) in bytes.
  virtual std::optional<std::uint64_t> working_set_bytes() = 0;
  // The process's private memory (its own pages, resident or swapped out) in bytes.
  virtual std::optional<std::uint64_t> private_bytes() = 0;
  // Processors available to the process; 0 when unknown.
  virtual std::uint32_t processor_count() = 0;
  virtual std::optional<PowerStatus> power_status() = 0;
};

// The machine's own figures.
SystemFigures& system_figures();

}  // namespace wendloft::platform
