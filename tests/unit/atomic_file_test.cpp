#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::platform {
namespace {

TEST(WriteFileAtomically, ReplacesTheTargetWhole) {
  test::TempFolder folder;
  test::write_file(folder / "state.json", "old");
  ASSERT_TRUE(write_file_atomically(folder / "state.json", folder / "state.tmp", "new contents"));
  EXPECT_EQ(test::read_file(folder / "state.json"), "new contents");
  EXPECT_FALSE(std::filesystem::exists(folder / "state.tmp"));
}

TEST(WriteFileAtomically, BlockedTemporaryLeavesTheTargetAlone) {
  test::TempFolder folder;
  test::write_file(folder / "state.json", "old");
  std::filesystem::create_directory(folder / "state.tmp");
  auto result = write_file_atomically(folder / "state.json", folder / "state.tmp", "new");
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  EXPECT_EQ(test::read_file(folder / "state.json"), "old");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "state.tmp"));
}

TEST(WriteFileAtomically, FailedRenameRemovesTheTemporary) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder / "state.json" / "inside");  // a non-empty folder as target
  auto result = write_file_atomically(folder / "state.json", folder / "state.tmp", "new");
  ASSERT_FALSE(result);
  EXPECT_FALSE(std::filesystem::exists(folder / "state.tmp"));
}

}  // namespace
}  // namespace wendloft::platform
