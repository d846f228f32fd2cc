#include "platform/process_priority.hpp"

#include <windows.h>

namespace wendloft::platform {

void set_normal_priority() { (void)::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }

}  // namespace wendloft::platform
