#pragma once
// The process's scheduling priority (SetPriorityClass) and the agent's
// efficiency mode.
namespace wendloft::platform {

// Asks for normal priority (on Linux: niceness 0); a refusal is ignored.
void set_normal_priority();

// The agent's efficiency mode, each step's failure ignored: execution-speed and
// timer-resolution power throttling, low memory priority and the below-normal
// priority class. On Linux nothing: the agent's background threads run niced.
void enter_efficiency_mode();

}  // namespace wendloft::platform
