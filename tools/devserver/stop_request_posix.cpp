// The stop signals are blocked in this and every later thread and taken by sigwait.
#include <pthread.h>
#include <signal.h>

#include "devserver/stop_request.hpp"

namespace wendloft::devserver {
namespace {

sigset_t stop_signals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  return stops;
}

}  // namespace

StopRequest::StopRequest() {
  const sigset_t stops = stop_signals();
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void StopRequest::wait() {
  const sigset_t stops = stop_signals();
  int signal = 0;
  ::sigwait(&stops, &signal);
}

}  // namespace wendloft::devserver
