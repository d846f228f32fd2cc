#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/runtime_folder.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

// Points the temporary folder at a fresh folder and clears $XDG_RUNTIME_DIR.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  fs::path private_folder() const { return tmp.path() / ("wendloft-" + std::to_string(::getuid())); }
  test::TempFolder tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(RuntimeFolderTest, TheSessionsRuntimeFolderComesFirstWhenItIsPrivate) {
  fs::create_directory(tmp.path() / "run");
  fs::permissions(tmp.path() / "run", fs::perms::owner_all);
  test::ScopedEnv session("XDG_RUNTIME_DIR", (tmp.path() / "run").string());
  EXPECT_EQ(platform::runtime_folder().value(), tmp.path() / "run");
  fs::permissions(tmp.path() / "run", fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_FALSE(platform::runtime_folder());
}

TEST_F(RuntimeFolderTest, WithoutItAPrivateFolderIsMadeInTheTemporaryFolder) {
  const auto folder = platform::runtime_folder();
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, private_folder());
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::runtime_folder().value(), private_folder());  // found again
}

TEST_F(RuntimeFolderTest, AFolderOpenToOthersOrNotAFolderIsRefused) {
  fs::create_directory(private_folder());
  fs::permissions(private_folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_FALSE(platform::runtime_folder());

  fs::remove(private_folder());
  fs::create_directory(tmp.path() / "elsewhere");
  fs::create_directory_symlink(tmp.path() / "elsewhere", private_folder());
  EXPECT_FALSE(platform::runtime_folder());
}

}  // namespace
}  // namespace wendloft
