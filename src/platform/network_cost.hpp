#pragma once
// Whether the Internet connection is billed by use, so large downloads can wait.
#include <memory>

namespace wendloft::platform {

class NetworkCost {
 public:
  virtual ~NetworkCost() = default;
  // True when the connection is metered (a fixed or variable cost); false when
  // it is not, when there is no connection, or when the system cannot tell.
  // Safe to call from any thread.
  virtual bool is_metered_connection() = 0;
};

// The system's view of the connection cost; never fails (an answer it cannot
// give reads as not metered).
std::unique_ptr<NetworkCost> open_network_cost();

}  // namespace wendloft::platform
