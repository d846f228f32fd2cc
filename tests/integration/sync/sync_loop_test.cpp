// The sync thread's loop, its tuning and model schedule, the heartbeat's
// sharing and the "on" notice, against the local server.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "core/json/reader.hpp"
#include "core/sync/sync_loop.hpp"
#include "core/sync/sync_round.hpp"
#include "core/time/unix_time.hpp"
#include "sync_fixture.hpp"

namespace wendloft {
namespace {

using devserver::Fault;
using namespace std::chrono_literals;

// The agent channel as the loop sees it: reasons in order, a deadline, a close.
class TestChannel {
 public:
  void send(std::string_view reason) {
    std::lock_guard lock(mutex_);
    reasons_.push_back(reason);
    changed_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  NudgeWait wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return !reasons_.empty() || closed_; })) {
      return NudgeWait::timed_out();
    }
    if (reasons_.empty()) return NudgeWait::channel_closed();
    const std::string_view reason = reasons_.front();
    reasons_.pop_front();
    return NudgeWait::message(reason);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> reasons_;
  bool closed_ = false;
};

class SyncLoopTest : public test::SyncServerTest {
 protected:
  void start(std::chrono::milliseconds timer = SYNC_TIMER_SECONDS) {
    loop_ = std::thread([this, timer] {
      run_sync_loop(host, [this](auto deadline) { return channel.wait(deadline); }, timer);
    });
  }
  void finish() {
    channel.close();
    loop_.join();
  }
  ~SyncLoopTest() override {
    if (loop_.joinable()) finish();
  }
  // Waits (bounded) until `count` syncs were answered.
  bool wait_for_syncs(std::size_t count) {
    for (int i = 0; i < 400; ++i) {
      if (requests_to("/v1/sync").size() >= count) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::vector<std::string> sync_reasons() const {
    std::vector<std::string> reasons;
    const std::string text = log();
    for (auto at = text.find(" sync-"); at != std::string::npos; at = text.find(" sync-", at + 1)) {
      const auto from = text.find("reason=", at) + 7;
      reasons.push_back(text.substr(from, text.find(' ', from) - from));
    }
    return reasons;
  }

  TestChannel channel;

 private:
  std::thread loop_;
};

TEST_F(SyncLoopTest, NudgesDuringARoundGiveOneRoundEachInOrder) {
  sign_in();
  server_->faults().set("POST", "/v1/sync", Fault::delayed(300ms));
  start();
  channel.send("start");
  ASSERT_TRUE(wait_for_syncs(0));
  std::this_thread::sleep_for(100ms);  // the first round is waiting on the server
  channel.send("capture");
  channel.send("urgent");
  channel.send("sign-in");
  ASSERT_TRUE(wait_for_syncs(4));
  finish();
  EXPECT_EQ(sync_reasons(), (std::vector<std::string>{"start", "capture", "urgent", "sign-in"})) << log();
}

TEST_F(SyncLoopTest, SignedOutNudgesAreConsumedWithoutARequest) {
  start();
  channel.send("start");
  channel.send("urgent");
  std::this_thread::sleep_for(100ms);
  finish();
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_TRUE(sync_reasons().empty());
}

TEST_F(SyncLoopTest, TheTimerRunsARoundWhenNothingArrives) {
  sign_in();
  start(200ms);
  ASSERT_TRUE(wait_for_syncs(1));
  finish();
  EXPECT_EQ(sync_reasons().front(), "timer");
}

TEST_F(SyncLoopTest, HeartbeatCarriesTheSharingOfTheScannerFlags) {
  sign_in();
  host.flags = {.capturing = false, .scan_started = true};
  start();
  channel.send("capture");
  ASSERT_TRUE(wait_for_syncs(1));
  {
    std::lock_guard lock(host.flags_mutex);
    host.flags.locked = true;
  }
  channel.send("timer");
  ASSERT_TRUE(wait_for_syncs(2));
  finish();
  const auto syncs = requests_to("/v1/sync");
  auto first = json::parse(syncs[0].body);
  auto second = json::parse(syncs[1].body);
  EXPECT_FALSE(first->find("heartbeat")->find("sharing")->boolean);
  EXPECT_TRUE(second->find("heartbeat")->find("sharing")->boolean);
}

TEST(HeartbeatSharing, FalseOnlyWhenTheRunningScannerCannotCapture) {
  struct Case {
    const char* name;
    ScannerFlags flags;
    bool signed_in;
    bool sharing;
  };
  const Case cases[] = {
      {"capturing", {.capturing = true, .scan_started = true}, true, true},
      {"ticked, cannot capture", {.scan_started = true}, true, false},
      {"not ticked yet", {}, true, true},
      {"asleep", {.scan_started = true, .asleep = true}, true, true},
      {"locked", {.scan_started = true, .locked = true}, true, true},
      {"disconnected", {.scan_started = true, .disconnected = true}, true, true},
      {"display off", {.scan_started = true, .display_off = true}, true, true},
      {"signed out", {.scan_started = true}, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(heartbeat_sharing(c.flags, c.signed_in), c.sharing) << c.name;
}

class SyncScheduleTest : public test::SyncServerTest {
 protected:
  std::size_t fetches() const { return requests_to("/v1/config?client=windows").size(); }
  std::size_t model_checks() const { return requests_to("/v1/model?slot=win-marqo").size(); }
};

TEST_F(SyncScheduleTest, FirstGoodRoundFetchesThenOnlyAPendingModelCheckRuns) {
  sign_in();
  host.session_host.state_value.tuning_checked_at = now_unix_ms() - 3'600'000;  // an hour ago
  bool tuning_checked = false;

  sync_round(host, true, "start", &tuning_checked);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(model_checks(), 1u);

  sync_round(host, true, "timer", &tuning_checked);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(model_checks(), 1u);

  host.recheck = true;
  sync_round(host, true, "timer", &tuning_checked);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(model_checks(), 2u);
  EXPECT_FALSE(host.recheck);

  // Rounds of the other flows never fetch and leave a pending check alone.
  host.recheck = true;
  for (const char* reason : {"update", "sign-out", "quit", "uninstall"}) sync_round(host, false, reason);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(model_checks(), 2u);
  EXPECT_TRUE(host.recheck);
}

TEST_F(SyncScheduleTest, ADayOldFetchIsDueAgain) {
  sign_in();
  bool tuning_checked = true;
  struct Case {
    const char* name;
    std::optional<std::int64_t> age_ms;
    bool fetched;
  };
  const Case cases[] = {
      {"never fetched", std::nullopt, true},
      {"a day less a second", 86'399'000, false},
      {"a day and a second", 86'401'000, true},
      {"clock set back", -3'600'000, false},
  };
  for (const Case& c : cases) {
    const auto before = fetches();
    host.session_host.state_value.tuning_checked_at.reset();
    if (c.age_ms) host.session_host.state_value.tuning_checked_at = now_unix_ms() - *c.age_ms;
    sync_round(host, true, "timer", &tuning_checked);
    EXPECT_EQ(fetches() - before, c.fetched ? 1u : 0u) << c.name;
  }
}

class ScreenOnNoticeTest : public SyncLoopTest {
 protected:
  void SetUp() override {
    sign_in();
    host.session_host.state_value.reported_off = true;
  }
  std::vector<std::string> notices() const {
    std::vector<std::string> bodies;
    for (const auto& r : requests_to("/v1/monitoring")) bodies.push_back(r.body);
    return bodies;
  }
};

TEST_F(ScreenOnNoticeTest, AnAcceptedNoticeAtStartClearsTheMark) {
  start();
  channel.send("start");
  ASSERT_TRUE(wait_for_syncs(1));
  finish();
  EXPECT_EQ(notices(), (std::vector<std::string>{R"({"source":"screen","state":"on"})"}));
  EXPECT_FALSE(host.session_host.state_value.reported_off);
  EXPECT_FALSE(load_state(data() / "state.json").reported_off);
  EXPECT_EQ(request_lines()[1], "POST /v1/monitoring");  // before the first upload
}

TEST_F(ScreenOnNoticeTest, ANoticeThatFailedAtStartGoesBeforeTheNextRound) {
  server_->faults().set("POST", "/v1/monitoring", Fault::reply(500));
  start();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(host.session_host.state_value.reported_off);
  server_->faults().clear();
  channel.send("start");
  ASSERT_TRUE(wait_for_syncs(1));
  channel.send("timer");
  ASSERT_TRUE(wait_for_syncs(2));
  finish();
  // Tried at the start, again before the first upload, then no more.
  EXPECT_EQ(notices().size(), 2u);
  EXPECT_FALSE(host.session_host.state_value.reported_off);
  const auto lines = request_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST /v1/monitoring"), 2);
}

TEST_F(ScreenOnNoticeTest, NeverOnceQuittingNorInTheOtherFlowsRounds) {
  for (const char* reason : {"update", "sign-out", "quit", "uninstall"}) sync_round(host, false, reason);
  EXPECT_TRUE(notices().empty());
  host.quitting_flag = true;
  start();
  channel.send("timer");
  ASSERT_TRUE(wait_for_syncs(5));
  finish();
  EXPECT_TRUE(notices().empty());
  EXPECT_TRUE(host.session_host.state_value.reported_off);
}

}  // namespace
}  // namespace wendloft
