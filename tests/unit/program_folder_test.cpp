#include <gtest/gtest.h>

#include "platform/environment.hpp"
#include "platform/linux/program_link.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheExecutablesFolderOrEmpty) {
  test::TempFolder folder;
  fs::create_directory(folder / "bin");
  test::write_file(folder / "bin" / "wendloft", "");
  fs::create_symlink(folder / "bin" / "wendloft", folder / "exe");
  EXPECT_EQ(platform::linux_backend::folder_of_program_link(folder / "exe"), folder / "bin");
  // An unreadable link gives no folder, never the working folder.
  EXPECT_EQ(platform::linux_backend::folder_of_program_link(folder / "missing"), fs::path());
  test::write_file(folder / "not-a-link", "");
  EXPECT_EQ(platform::linux_backend::folder_of_program_link(folder / "not-a-link"), fs::path());

  EXPECT_TRUE(fs::exists(platform::program_folder() / "wendloft_unit_tests"));
}

}  // namespace
}  // namespace wendloft
