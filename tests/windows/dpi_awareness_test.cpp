#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dpi_awareness.hpp"

namespace wendloft::platform {
namespace {

// Windows grants version 2; Wine refuses it (its processes start per-monitor
// aware already), so what both show is per-monitor awareness after the call.
TEST(WindowsDpiAwareness, LeavesTheProcessPerMonitorAware) {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const HMODULE user32 = ::LoadLibraryW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  const auto thread_context =
      reinterpret_cast<GetContext>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  const auto awareness_of = reinterpret_cast<GetAwareness>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  ASSERT_NE(thread_context, nullptr);
  ASSERT_NE(awareness_of, nullptr);

  make_per_monitor_dpi_aware();
  EXPECT_EQ(awareness_of(thread_context()), DPI_AWARENESS_PER_MONITOR_AWARE);
  make_per_monitor_dpi_aware();  // a second call is refused by the system, and ignored
  EXPECT_EQ(awareness_of(thread_context()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
}  // namespace wendloft::platform
