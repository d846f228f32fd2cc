#pragma once
// The agent's "update" thread: a pass three minutes after start, then one every
// six hours for the life of the agent, signed in or not.
#include <chrono>
#include <functional>

#include "agent/agent_context.hpp"

namespace wendloft {

inline constexpr std::chrono::seconds UPDATE_FIRST_DELAY{180};
inline constexpr std::chrono::seconds UPDATE_INTERVAL{21'600};

// Sleeps for the time given; the agent's never answers false, a test's may to end the loop.
using UpdateSleep = std::function<bool(std::chrono::seconds)>;

// The wait before the first pass built into the program: UPDATE_FIRST_DELAY
// (builtin_update_feed.cpp).
std::chrono::seconds builtin_update_first_delay();

// The built-in first delay, then a pass and the interval, for ever.
void run_update_schedule(const UpdateSleep& sleep, const std::function<void()>& pass);

// One pass with the agent's session, metered test, state and quitting flag and
// the built-in feed.
void agent_update_pass(AgentContext& agent);

// The schedule over the published agent context (the process stops with
// "agent started" when a pass finds none).
void run_update_thread(const UpdateSleep& sleep);

// The thread body; never returns.
[[noreturn]] void update_thread();

}  // namespace wendloft
