// On Linux the allocator returns its free pages to the system.
#include <malloc.h>

#include "platform/working_set.hpp"

namespace wendloft::platform {

void trim_working_set() { (void)::malloc_trim(0); }

}  // namespace wendloft::platform
