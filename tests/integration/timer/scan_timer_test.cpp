#include "platform/scan_timer.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using platform::WaitOutcome;
using Clock = std::chrono::steady_clock;

class ScanTimerTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::ScanTimer> timer = std::move(platform::create_scan_timer().value());
  std::shared_ptr<platform::WakeEvent> wake = platform::create_wake_event().value();
};

TEST_F(ScanTimerTest, FiresOnItsPeriodFirstAfterOnePeriod) {
  ASSERT_TRUE(timer->arm(40, 1'000));
  const Clock::time_point armed = Clock::now();
  EXPECT_EQ(timer->wait_with(*wake, std::nullopt), WaitOutcome::timer);
  EXPECT_GE(Clock::now() - armed, 39ms) << "the first firing is one period away";
  EXPECT_EQ(timer->wait_with(*wake, std::nullopt), WaitOutcome::timer);
  EXPECT_EQ(timer->wait_with(*wake, 5s), WaitOutcome::timer);
  EXPECT_GE(Clock::now() - armed, 119ms) << "three periods";

  // Several periods pass unwatched: they count as one signal, so after reading it
  // the next wait lasts until a period boundary that lies after the read began.
  // Only lower bounds are checked, so a loaded machine cannot fail the test.
  constexpr auto period = 40ms;
  std::this_thread::sleep_for(100ms);
  const Clock::time_point before_read = Clock::now();
  EXPECT_EQ(timer->wait_with(*wake, 0ms), WaitOutcome::timer);
  const Clock::time_point next_boundary = armed + ((before_read - armed) / period + 1) * period;
  EXPECT_EQ(timer->wait_with(*wake, 5s), WaitOutcome::timer);
  EXPECT_GE(Clock::now(), next_boundary - 1ms) << "missed periods were kept as separate signals";
}

TEST_F(ScanTimerTest, TheWakeEventReleasesAWait) {
  std::thread setter([event = wake] {
    std::this_thread::sleep_for(30ms);
    event->set();
  });
  EXPECT_EQ(timer->wait_with(*wake, std::nullopt), WaitOutcome::wake) << "the timer is not armed";
  setter.join();

  wake->set();
  wake->set();  // auto-reset: two sets release one wait
  EXPECT_EQ(timer->wait_with(*wake, 1s), WaitOutcome::wake);
  EXPECT_EQ(timer->wait_with(*wake, 20ms), WaitOutcome::timed_out);
}

TEST_F(ScanTimerTest, BothSignalledTakesTheTimerAndKeepsTheWake) {
  ASSERT_TRUE(timer->arm(10, 1'000));
  wake->set();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(timer->wait_with(*wake, 0ms), WaitOutcome::timer);
  timer->cancel();  // no further firing can come before the wake event
  EXPECT_EQ(timer->wait_with(*wake, 0ms), WaitOutcome::wake);
}

TEST_F(ScanTimerTest, WaitingOnTheWakeEventAloneIgnoresTheTimer) {
  ASSERT_TRUE(timer->arm(5, 1'000));
  EXPECT_EQ(wake->wait(60ms), WaitOutcome::timed_out);
  std::thread setter([event = wake] {
    std::this_thread::sleep_for(20ms);
    event->set();
  });
  EXPECT_EQ(wake->wait(std::nullopt), WaitOutcome::wake);
  setter.join();
}

TEST_F(ScanTimerTest, CancelStopsItAndABadPeriodIsRefused) {
  ASSERT_TRUE(timer->arm(20, 1'000));
  timer->cancel();
  EXPECT_EQ(timer->wait_with(*wake, 80ms), WaitOutcome::timed_out);
  ASSERT_TRUE(timer->arm(20, 1'000)) << "armed again after a cancel";
  EXPECT_EQ(timer->wait_with(*wake, 5s), WaitOutcome::timer);

  for (const std::int32_t period : {0, -5'000}) {
    auto armed = timer->arm(period, 1'000);
    ASSERT_FALSE(armed) << period;
    EXPECT_EQ(armed.error().message, "the period must be above 0 ms");
  }
}

}  // namespace
}  // namespace wendloft
