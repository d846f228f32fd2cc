// Both sizes -1: the system takes as many pages out of the working set as it can.
#include "platform/working_set.hpp"

#include <windows.h>

namespace wendloft::platform {

void trim_working_set() {
  (void)::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

}  // namespace wendloft::platform
