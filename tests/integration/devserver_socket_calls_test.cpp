// The local server's wake pair: a poll on its read end wakes after `wake` from
// another thread, and waking never blocks, however often nobody drains it.
#include <gtest/gtest.h>

#include <thread>

#include "devserver/lib/socket_calls.hpp"

namespace wendloft::devserver {
namespace {

TEST(WakePair, WakesAPollFromAnotherThreadUntilDrained) {
  sockets::WakePair pair;
  ASSERT_NE(pair.read_end(), INVALID_SOCKET);
  EXPECT_FALSE(sockets::wait_for(pair.read_end(), POLLIN, 0));

  std::thread waker([&] { pair.wake(); });
  EXPECT_TRUE(sockets::wait_for(pair.read_end(), POLLIN, 10'000));
  waker.join();
  pair.drain();
  EXPECT_FALSE(sockets::wait_for(pair.read_end(), POLLIN, 0));
}

TEST(WakePair, WakingAFullPairNeitherBlocksNorNeedsMoreThanOneDrain) {
  sockets::WakePair pair;
  ASSERT_NE(pair.read_end(), INVALID_SOCKET);
  // Far past what a local socket pair holds on Linux; a loopback pair on Windows
  // holds more, so there it shows that many wakes need one drain.
  for (int i = 0; i < 20'000; ++i) pair.wake();
  EXPECT_TRUE(sockets::wait_for(pair.read_end(), POLLIN, 0));
  pair.drain();
  EXPECT_FALSE(sockets::wait_for(pair.read_end(), POLLIN, 0));
}

}  // namespace
}  // namespace wendloft::devserver
