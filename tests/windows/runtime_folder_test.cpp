#include <windows.h>

#include <gtest/gtest.h>

#include "platform/environment.hpp"
#include "platform/runtime_folder.hpp"
#include "platform/utf8_path.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

// The temporary folder comes from TMP (then TEMP): a fresh one per test.
class WindowsRuntimeFolderTest : public ::testing::Test {
 protected:
  test::TempFolder temp;
  test::ScopedEnv tmp{"TMP", platform::path_to_utf8(temp.path())};
};

TEST_F(WindowsRuntimeFolderTest, TheFolderIsMadeInTheUsersTemporaryFolderAndFoundAgain) {
  const auto folder = runtime_folder();
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, temp.path() / "Wendloft");
  EXPECT_TRUE(fs::is_directory(*folder));
  EXPECT_EQ(runtime_folder().value(), *folder);
}

// (Wine makes no links or junctions, so the reparse-point refusal is not run here.)
TEST_F(WindowsRuntimeFolderTest, AFileInItsPlaceIsRefused) {
  test::write_file(temp / "Wendloft", "not a folder");
  EXPECT_FALSE(runtime_folder());
  EXPECT_EQ(test::read_file(temp / "Wendloft"), "not a folder");
}

}  // namespace
}  // namespace wendloft::platform
