#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/instance_lock.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

extern char** environ;

namespace wendloft {
namespace {

using platform::InstanceLockOutcome;

class InstanceLockTest : public ::testing::Test {
 protected:
  test::TempFolder run;
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", run.path().string()};
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheLockIsFreeAgainOnceReleased) {
  auto first = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->outcome, InstanceLockOutcome::taken);
  EXPECT_TRUE(std::filesystem::exists(run.path() / "TessarnAgent.lock"));

  auto second = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->outcome, InstanceLockOutcome::held_elsewhere);
  EXPECT_EQ(second->lock, nullptr);

  EXPECT_EQ(platform::take_instance_lock("TessarnSettings.lock")->outcome, InstanceLockOutcome::taken);

  first->lock.reset();
  EXPECT_EQ(platform::take_instance_lock("TessarnAgent.lock")->outcome, InstanceLockOutcome::taken);
}

TEST_F(InstanceLockTest, ALockFileLeftByAnEndedProcessIsTaken) {
  test::write_file(run.path() / "TessarnAgent.lock", "");
  EXPECT_EQ(platform::take_instance_lock("TessarnAgent.lock")->outcome, InstanceLockOutcome::taken);
}

TEST_F(InstanceLockTest, AChildProcessDoesNotKeepTheLock) {
  auto held = platform::take_instance_lock("TessarnAgent.lock");
  ASSERT_EQ(held->outcome, InstanceLockOutcome::taken);
  char sleep_program[] = "/bin/sleep";
  char seconds[] = "5";
  char* argv[] = {sleep_program, seconds, nullptr};
  pid_t child = -1;
  ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
  held->lock.reset();  // the child lives on
  EXPECT_EQ(platform::take_instance_lock("TessarnAgent.lock")->outcome, InstanceLockOutcome::taken);
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}

TEST_F(InstanceLockTest, NoRuntimeFolderMeansNoLock) {
  test::ScopedEnv nowhere("XDG_RUNTIME_DIR", (run.path() / "missing").string());
  EXPECT_FALSE(platform::take_instance_lock("TessarnAgent.lock"));
}

}  // namespace
}  // namespace wendloft
