#pragma once
// A named lock that one process of the user's session holds for its whole life
// (in place of a named mutex). The system lets go of it when the process ends.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace wendloft::platform {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

enum class InstanceLockOutcome { taken, held_elsewhere };

struct InstanceLockResult {
  InstanceLockOutcome outcome = InstanceLockOutcome::taken;
  std::unique_ptr<InstanceLock> lock;  // set when taken; releases it when destroyed
};

// Takes the lock `name` ("TessarnAgent.lock") in the runtime folder without
// waiting. Not inherited by child processes. Fails with the reason when no
// lock can be had at all.
std::expected<InstanceLockResult, std::string> take_instance_lock(std::string_view name);

}  // namespace wendloft::platform
