#pragma once
// Giving memory the process no longer uses back to the system.
namespace wendloft::platform {

// Trims the process's working set; a failure is ignored.
void trim_working_set();

}  // namespace wendloft::platform
