// A crashed test ends at once and says why. Under Wine a crash starts Wine's debugger;
// the test session has it write its report and end the program, where by default it
// opens a crash window on the session's screen and waits for a click.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

namespace wendloft::test {
namespace {

void write_through_null() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

// The crashing side of the "wine.crash_report" test, which expects Wine's report of
// the exception, its address and a backtrace in this program's output.
TEST(CrashReportChild, WritesThroughNull) {
  if (!std::getenv("WENDLOFT_TEST_CRASH")) GTEST_SKIP() << "run by its own test, which expects the crash";
  write_through_null();
}

TEST(CrashReportDeathTest, AnAccessViolationEndsWithItsCode) {
  EXPECT_EXIT(write_through_null(), testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
}

// The C and C++ runtimes' own ways to end never reach the debugger: they end with 3.
TEST(CrashReportDeathTest, AbortTerminateAndAnEscapedExceptionEndWithThree) {
  struct Case {
    const char* name;
    void (*crash)();
    const char* message;
  };
  const Case cases[] = {
      {"abort", [] { std::abort(); }, ""},
      {"terminate", [] { std::terminate(); }, "terminate called without an active exception"},
      {"an exception leaving a thread",
       [] { std::thread([] { throw std::runtime_error("worker failed"); }).join(); },
       "terminate called after throwing an instance of 'std::runtime_error'"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.crash(), testing::ExitedWithCode(3), c.message) << c.name;
  }
}

}  // namespace
}  // namespace wendloft::test
