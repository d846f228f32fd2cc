#pragma once
// The agent's worker threads: named, detached, and for background work at a
// lower scheduling priority.
#include <expected>
#include <functional>
#include <string>

namespace wendloft::platform {

enum class ThreadPriority {
  normal,
  background,  // below the process's other threads (on Linux: niceness raised by 10)
};

// Starts `body` on a new detached thread named `name` (on Linux at most 15
// bytes are kept). Fails with the system's text when no thread can be made.
std::expected<void, std::string> start_named_thread(std::string name, ThreadPriority priority,
                                                    std::move_only_function<void()> body);

// Each backend's part, run first on the new thread: gives it `name` and, for
// background work, the lower priority.
void prepare_this_thread(const std::string& name, ThreadPriority priority);

}  // namespace wendloft::platform
