#pragma once
// A network whose cost a test sets; counts the reads.
#include <atomic>

#include "platform/network_cost.hpp"

namespace wendloft::test {

class FakeNetworkCost final : public platform::NetworkCost {
 public:
  bool is_metered_connection() override {
    ++reads;
    return metered;
  }

  std::atomic<bool> metered = false;
  std::atomic<int> reads = 0;
};

}  // namespace wendloft::test
