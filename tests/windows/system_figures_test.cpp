#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/process_priority.hpp"
#include "platform/system_figures.hpp"
#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_process_figures.hpp"
#include "platform/working_set.hpp"
#include "under_wine.hpp"

namespace wendloft::platform {
namespace {

TEST(WindowsSystemFigures, ProcessTimesGrowWithTheWorkDone) {
  const auto before = system_figures().process_times();
  ASSERT_TRUE(before);
  const DWORD start = ::GetTickCount();
  volatile std::uint64_t sum = 0;
  while (::GetTickCount() - start < 200) sum = sum + 1;
  const auto after = system_figures().process_times();
  ASSERT_TRUE(after);
  EXPECT_GT(after->kernel_ticks + after->user_ticks, before->kernel_ticks + before->user_ticks);
}

TEST(WindowsSystemFigures, MemoryCountersSeePagesTheProcessTouches) {
  constexpr std::size_t kSize = 64u << 20;
  const std::uint64_t working_before = system_figures().working_set_bytes().value();
  const std::uint64_t private_before = system_figures().private_bytes().value();
  auto block = std::make_unique<char[]>(kSize);
  std::memset(block.get(), 1, kSize);
  EXPECT_GE(system_figures().working_set_bytes().value(), working_before + kSize / 2);
  // Wine leaves the private usage at 0.
  if (!test::under_wine()) {
    EXPECT_GE(system_figures().private_bytes().value(), private_before + kSize / 2);
  }
}

// As a benchmark reads the agent it started: by a handle opened from the id.
TEST(WindowsProcessFigures, AProcessIsReadByItsHandleWithTheQueryRight) {
  const DWORD self = ::GetCurrentProcessId();
  const win32::Handle queried(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, self));
  ASSERT_TRUE(queried.open());
  const auto times = win32::process_times_of(queried.get());
  ASSERT_TRUE(times);
  EXPECT_GT(times->kernel_ticks + times->user_ticks, 0u);
  const auto memory = win32::process_memory_of(queried.get());
  ASSERT_TRUE(memory);
  EXPECT_NEAR(static_cast<double>(memory->working_set_bytes),
              static_cast<double>(system_figures().working_set_bytes().value()), 4 << 20)
      << "this process's own counters";

  const win32::Handle waitable(::OpenProcess(SYNCHRONIZE, FALSE, self));
  ASSERT_TRUE(waitable.open());
  EXPECT_FALSE(win32::process_times_of(waitable.get()));
  EXPECT_FALSE(win32::process_memory_of(waitable.get()));
}

TEST(WindowsWorkingSet, TrimmingGivesTouchedPagesBack) {
  constexpr std::size_t kSize = 32u << 20;
  auto block = std::make_unique<char[]>(kSize);
  std::memset(block.get(), 1, kSize);
  const std::uint64_t before = system_figures().working_set_bytes().value();
  trim_working_set();
  const auto after = system_figures().working_set_bytes();
  ASSERT_TRUE(after);
  // Wine takes the request and trims nothing.
  if (!test::under_wine()) {
    EXPECT_LT(*after, before);
  }
}

TEST(WindowsSystemFigures, ProcessorsAndPowerAreReported) {
  EXPECT_GE(system_figures().processor_count(), 1u);
  const auto power = system_figures().power_status();
  ASSERT_TRUE(power);
  EXPECT_TRUE(power->ac_line_status == 0 || power->ac_line_status == 1 || power->ac_line_status == 255);
  EXPECT_LE(power->system_status_flag, 1);
}

TEST(WindowsProcessPriority, NormalPriorityReplacesTheAgentsBelowNormal) {
  ASSERT_TRUE(::SetPriorityClass(::GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
  set_normal_priority();
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

TEST(WindowsProcessPriority, EfficiencyModeRunsTheAgentBelowNormalWithLowMemoryPriority) {
  enter_efficiency_mode();
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  // Wine takes the memory priority but has no GetProcessInformation to read it back.
  if (!test::under_wine()) {
    MEMORY_PRIORITY_INFORMATION memory{};
    ASSERT_TRUE(::GetProcessInformation(::GetCurrentProcess(), ProcessMemoryPriority, &memory, sizeof memory));
    EXPECT_EQ(memory.MemoryPriority, static_cast<ULONG>(MEMORY_PRIORITY_LOW));
  }
  set_normal_priority();
}

}  // namespace
}  // namespace wendloft::platform
