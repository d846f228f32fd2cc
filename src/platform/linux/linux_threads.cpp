// Worker threads on Linux: pthread names, and per-thread niceness (setpriority
// on the thread id), which threads made later by that thread inherit.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/threads.hpp"

namespace wendloft::platform {

namespace {
void lower_this_thread() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, tid);
  if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, std::min(nice + 10, 19));
}
}  // namespace

void prepare_this_thread(const std::string& name, ThreadPriority priority) {
  (void)::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
  if (priority == ThreadPriority::background) lower_this_thread();
}

}  // namespace wendloft::platform
