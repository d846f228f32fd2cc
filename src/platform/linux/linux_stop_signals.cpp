// Stop signals on Linux: blocked in every thread the agent starts and read by
// the window thread's loop (signalfd). Threads that a library started before
// main have them unblocked; a signal that lands there only hands itself on to
// the window thread, where it waits, blocked, for the loop.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/stop_signals.hpp"

namespace wendloft::platform {

namespace {

pthread_t window_thread;

void hand_on(int number) { ::pthread_kill(window_thread, number); }

}  // namespace

void block_stop_signals() {
  window_thread = ::pthread_self();
  sigset_t set;
  sigemptyset(&set);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, number);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  struct sigaction action {};
  action.sa_handler = hand_on;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

void end_process_now(int code) { ::_exit(code); }

}  // namespace wendloft::platform
