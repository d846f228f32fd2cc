#include <gtest/gtest.h>

#include "core/files/data_folder.hpp"
#include "core/log/log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, CreatesWendloftWhenNeitherExists) {
  test::TempFolder base;
  test::ScopedEnv env("LOCALAPPDATA", base.path().string());
  EXPECT_EQ(data_folder(), base / "Wendloft");
  EXPECT_TRUE(fs::is_directory(base / "Wendloft"));
}

TEST(DataFolder, UsesOldTessarnFolderUntilWendloftExists) {
  test::TempFolder base;
  test::ScopedEnv env("LOCALAPPDATA", base.path().string());
  fs::create_directory(base / "Tessarn");
  EXPECT_EQ(data_folder(), base / "Tessarn");
  log_line("old-folder");
  EXPECT_TRUE(fs::exists(base / "Tessarn" / "wendloft.log"));
  EXPECT_FALSE(fs::exists(base / "Wendloft"));

  fs::create_directory(base / "Wendloft");
  EXPECT_EQ(data_folder(), base / "Wendloft");
}

TEST(DataFolder, OnlyWendloftPresent) {
  test::TempFolder base;
  test::ScopedEnv env("LOCALAPPDATA", base.path().string());
  fs::create_directory(base / "Wendloft");
  EXPECT_EQ(data_folder(), base / "Wendloft");
  EXPECT_FALSE(fs::exists(base / "Tessarn"));
}

TEST(DataFolder, AnyEntryCountsAsPresent) {
  test::TempFolder base;
  test::ScopedEnv env("LOCALAPPDATA", base.path().string());
  test::write_file(base / "Tessarn", "a file, not a folder");
  EXPECT_EQ(data_folder(), base / "Tessarn");
}

TEST(DataFolder, WithoutLocalAppDataUsesTheUserDataBase) {
  test::TempFolder base;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv xdg("XDG_DATA_HOME", base.path().string());
  EXPECT_EQ(data_folder(), base / "Wendloft");
}

TEST(DataFolder, WithoutAnyBaseUsesTheTemporaryFolder) {
  test::TempFolder temp;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
  test::ScopedEnv no_home("HOME", std::nullopt);
  test::ScopedEnv tmpdir("TMPDIR", temp.path().string());
  EXPECT_EQ(data_folder(), temp / "Wendloft");
}

}  // namespace
}  // namespace wendloft
