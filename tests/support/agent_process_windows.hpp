#pragma once
// What a Windows test sees of an agent it started: its hidden window, its
// threads' names and priorities, and the message boxes it shows (its registry
// values: agent_registry_entries_windows.hpp). <windows.h> stays out of this header (its macros clash with
// the product's names).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::test {

// The agent's hidden window (class "TessarnAgent") of process `pid`, once it
// exists; 0 when none came within `timeout`.
std::uintptr_t agent_window(int pid, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Posts the registered message "WendloftStopSignal" with `console_event` (a
// CTRL_*_EVENT) to the agent window of `pid`: what the agent's console handler
// does with a console event. False when there is no window to post to.
bool post_stop_signal(int pid, std::uint32_t console_event);

// The full path of the program `name` beside this test program, as Windows
// spells it to the program itself.
std::string program_beside_this_one(std::string_view name);

struct ThreadFigures {
  std::string name;  // its description; empty when it has none
  int priority = 0;  // GetThreadPriority
};
// The threads of process `pid`.
std::vector<ThreadFigures> thread_figures(int pid);
// GetPriorityClass of process `pid`; 0 when it cannot be read.
std::uint32_t priority_class(int pid);

// The message boxes (class "#32770") of process `pid` with the caption `caption`.
std::vector<std::uintptr_t> message_boxes(int pid, std::string_view caption);
// Waits until process `pid` shows exactly `count` such boxes; false after `timeout`.
bool wait_for_message_boxes(int pid, std::string_view caption, std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Presses the button `button` (IDOK, IDCANCEL) of the box, as a click does.
void press(std::uintptr_t box, std::uint32_t button);

}  // namespace wendloft::test
