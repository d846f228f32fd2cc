#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/stats/minute_stats.hpp"

namespace wendloft {
namespace {

TEST(LinuxSystemFigures, ReadsTheRunningProcess) {
  auto& figures = platform::system_figures();
  const double before = process_cpu_ms(figures);
  volatile std::uint64_t sink = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
  while (std::chrono::steady_clock::now() < until) sink = sink + 1;
  EXPECT_GT(process_cpu_ms(figures), before);
  ASSERT_TRUE(figures.working_set_bytes());
  EXPECT_GT(*figures.working_set_bytes(), 1'000'000u);
  // Private memory grows with the process's own pages.
  ASSERT_TRUE(figures.private_bytes());
  const std::uint64_t private_before = *figures.private_bytes();
  std::vector<char> pages(64 << 20, 1);
  sink = sink + static_cast<std::uint64_t>(pages.back());
  EXPECT_GE(*figures.private_bytes(), private_before + (48u << 20));
  EXPECT_GE(figures.processor_count(), 1u);
  const char* word = power_word(figures);
  EXPECT_TRUE(std::string_view(word) == "ac" || std::string_view(word) == "battery" ||
              std::string_view(word) == "saver");
}

}  // namespace
}  // namespace wendloft
