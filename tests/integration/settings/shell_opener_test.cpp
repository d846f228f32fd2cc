#include "platform/shell.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/process_spawn.hpp"
#include "support/child_process.hpp"
#include "support/recording_opener.hpp"

namespace wendloft {
namespace {

TEST(ShellOpenerTest, StartsXdgOpenWithTheTargetAsItsOneArgumentAndReapsIt) {
  test::RecordingOpener recorder;
  auto opener = platform::open_shell_opener();
  // Shell syntax in a target stays text: no shell ever reads it.
  const std::string tricky = "https://x.test/a b?c=\"d\"&e=$(touch pwned);f='g'|h";
  opener->open(tricky);
  opener->open("/data folder/with space");
  const auto calls = recorder.wait_for_calls(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::vector<std::string>{"/data folder/with space"});
  EXPECT_EQ(calls[1], std::vector<std::string>{tricky});
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!test::child_process_ids().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(test::child_process_ids().empty()) << "a finished opener was left unreaped";
}

TEST(SpawnDetachedTest, AMissingProgramIsAnError) {
  EXPECT_FALSE(platform::spawn_detached({"wendloft-no-such-program-here"}));
  EXPECT_FALSE(platform::spawn_detached({}));
}

}  // namespace
}  // namespace wendloft
