// Niceness of the calling thread's process group member (the main thread).
#include <sys/resource.h>

#include "platform/process_priority.hpp"

namespace wendloft::platform {

void set_normal_priority() { (void)::setpriority(PRIO_PROCESS, 0, 0); }

void enter_efficiency_mode() {}

}  // namespace wendloft::platform
