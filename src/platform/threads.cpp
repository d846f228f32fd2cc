#include "platform/threads.hpp"

#include <system_error>
#include <thread>

namespace wendloft::platform {

std::expected<void, std::string> start_named_thread(std::string name, ThreadPriority priority,
                                                    std::move_only_function<void()> body) {
  try {
    std::thread([name = std::move(name), priority, body = std::move(body)]() mutable {
      prepare_this_thread(name, priority);
      body();
    }).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return {};
}

}  // namespace wendloft::platform
