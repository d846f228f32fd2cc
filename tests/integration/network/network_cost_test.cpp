// The system's connection cost through GLib's network monitor.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/network_cost.hpp"

namespace wendloft {
namespace {

// This machine has no cost-aware network manager: the monitor cannot tell, so
// the answer is "not metered", from any thread and any number of services.
TEST(NetworkCostTest, UnknownCostReadsAsNotMeteredFromEveryThread) {
  auto first = platform::open_network_cost();
  auto second = platform::open_network_cost();
  EXPECT_FALSE(first->is_metered_connection());
  std::vector<std::thread> readers;
  for (int i = 0; i < 8; ++i) {
    readers.emplace_back([&, i] {
      for (int n = 0; n < 50; ++n) EXPECT_FALSE((i % 2 ? first : second)->is_metered_connection());
    });
  }
  for (auto& reader : readers) reader.join();
}

}  // namespace
}  // namespace wendloft
