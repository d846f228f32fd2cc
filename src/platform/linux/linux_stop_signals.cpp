// Stop signals on Linux: blocked in every thread and taken by sigwait on the
// main thread, so no handler ever runs.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop_signals.hpp"

namespace wendloft::platform {

namespace {
sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}
}  // namespace

void block_stop_signals() {
  const sigset_t set = stop_set();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

std::string_view wait_stop_signal() {
  const sigset_t set = stop_set();
  int signal = 0;
  while (::sigwait(&set, &signal) != 0) {
  }
  switch (signal) {
    case SIGINT: return "INT";
    case SIGHUP: return "HUP";
    default: return "TERM";
  }
}

void end_process_now(int code) { ::_exit(code); }

}  // namespace wendloft::platform
