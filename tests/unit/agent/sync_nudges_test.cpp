#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "agent/sync_nudges.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

TEST(SyncNudgesTest, ReasonsArriveInTheOrderSentAndAnEmptyChannelTimesOut) {
  auto [sender, receiver] = make_sync_nudges();
  sender.send("start");
  sender.send("urgent");
  EXPECT_EQ(receiver.receive(0ms), "start");
  EXPECT_EQ(receiver.receive(0ms), "urgent");
  EXPECT_EQ(receiver.receive(20ms), std::nullopt);
}

TEST(SyncNudgesTest, AWaitingReceiverWakesForASendFromAnotherThread) {
  auto [sender, receiver] = make_sync_nudges();
  std::thread later([s = sender] {
    std::this_thread::sleep_for(30ms);
    s.send("sign-in");
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(receiver.receive(10s), "sign-in");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  later.join();
}

TEST(SyncNudgesTest, SendsFromManyThreadsAreAllKept) {
  auto [sender, receiver] = make_sync_nudges();
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([s = sender] {
      for (int i = 0; i < 250; ++i) s.send("capture");
    });
  for (auto& thread : senders) thread.join();
  int received = 0;
  while (receiver.receive(0ms)) ++received;
  EXPECT_EQ(received, 1000);
}

TEST(SyncNudgesTest, ASendAfterTheReceiverIsGoneIsDropped) {
  auto channel = make_sync_nudges();
  NudgeSender sender = channel.first;
  { NudgeReceiver gone = std::move(channel.second); }
  sender.send("urgent");  // neither blocks nor fails
  SUCCEED();
}

}  // namespace
}  // namespace wendloft
