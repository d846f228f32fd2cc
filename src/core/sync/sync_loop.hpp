#pragma once
// The body of the "sync" thread: waits for reasons on the agent channel (or
// the timer) and runs one round per reason while signed in.
#include <chrono>
#include <functional>
#include <string_view>

#include "core/sync/sync_host.hpp"

namespace wendloft {

// One wait on the agent channel.
struct NudgeWait {
  enum class Kind { reason, timeout, closed };
  Kind kind = Kind::closed;
  std::string_view reason;  // kind reason only: a static text

  static NudgeWait message(std::string_view text) { return {Kind::reason, text}; }
  static NudgeWait timed_out() { return {Kind::timeout, {}}; }
  static NudgeWait channel_closed() { return {Kind::closed, {}}; }
};

// Waits for the next message until `deadline`.
using WaitForNudge = std::function<NudgeWait(std::chrono::steady_clock::time_point deadline)>;

// Sends the pending "on" notice, then runs rounds until the channel is closed.
// `timer` is SYNC_TIMER_SECONDS but for tests; it restarts before every wait.
void run_sync_loop(SyncHost& host, const WaitForNudge& wait, std::chrono::milliseconds timer);

}  // namespace wendloft
