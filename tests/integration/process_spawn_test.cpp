// Programs started without waiting: what the child gets from this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process_spawn.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

std::string wait_for_file(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(path) ? test::read_file(path) : std::string("(nothing written)");
}

TEST(SpawnDetachedTest, ChildGetsOnlyTheStandardDescriptors) {
  test::TempFolder folder;
  // Opened without close-on-exec, as a careless library might.
  const int leaked = ::open((folder / "held").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 3);
  const std::string fd = std::to_string(leaked);
  const std::string script = "for n in 0 1 2 " + fd + "; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; done > '" +
                             (folder / "part").string() + "'; mv '" + (folder / "part").string() + "' '" +
                             (folder / "fds").string() + "'";
  ASSERT_TRUE(platform::spawn_detached({"/bin/sh", "-c", script}));
  EXPECT_EQ(wait_for_file(folder / "fds"), "0 1 2 ");
  ::close(leaked);
}

TEST(SpawnDetachedTest, StartFailureGivesTheSystemsText) {
  test::TempFolder folder;
  test::write_file(folder / "not-executable", "#!/bin/sh\n");
  const auto not_executable = platform::spawn_detached({(folder / "not-executable").string()});
  ASSERT_FALSE(not_executable);
  EXPECT_EQ(not_executable.error(), "Permission denied");
  const auto missing = platform::spawn_detached({(folder / "missing").string()});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace wendloft
