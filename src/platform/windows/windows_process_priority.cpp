#include "platform/process_priority.hpp"

#include <windows.h>

namespace wendloft::platform {

void set_normal_priority() { (void)::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }

void enter_efficiency_mode() {
  const HANDLE process = ::GetCurrentProcess();
  PROCESS_POWER_THROTTLING_STATE throttling{};
  throttling.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
  throttling.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED | PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
  throttling.StateMask = throttling.ControlMask;
  (void)::SetProcessInformation(process, ProcessPowerThrottling, &throttling, sizeof throttling);
  MEMORY_PRIORITY_INFORMATION memory{};
  memory.MemoryPriority = MEMORY_PRIORITY_LOW;
  (void)::SetProcessInformation(process, ProcessMemoryPriority, &memory, sizeof memory);
  (void)::SetPriorityClass(process, BELOW_NORMAL_PRIORITY_CLASS);
}

}  // namespace wendloft::platform
