#pragma once
// The process's scheduling priority (SetPriorityClass).
namespace wendloft::platform {

// Asks for normal priority (on Linux: niceness 0); a refusal is ignored.
void set_normal_priority();

}  // namespace wendloft::platform
