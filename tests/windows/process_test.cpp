#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/environment.hpp"
#include "platform/process_image.hpp"
#include "platform/process_spawn.hpp"
#include "platform/utf8_path.hpp"
#include "platform/windows/windows_text.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

// The child side: this program started again, writing the arguments that
// Windows's own parser reads from its command line, one a line.
TEST(WindowsSpawnChild, WriteArguments) {
  wchar_t file[MAX_PATH] = {};
  if (::GetEnvironmentVariableW(L"WENDLOFT_TEST_ARGUMENTS_FILE", file, MAX_PATH) == 0) GTEST_SKIP() << "run by its parent";
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::wstring text;
  for (int i = 0; i < count; ++i) text += std::wstring(arguments[i]) + L"\n";
  ::LocalFree(arguments);
  const fs::path partial = fs::path(file).concat(L".part");
  std::ofstream(partial, std::ios::binary) << win32::to_utf8(text);
  fs::rename(partial, file);
}

class WindowsSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(platform::path_from_utf8(executable_path()), folder / "wendloft-path-probe.exe");
    ::SetEnvironmentVariableW(L"WENDLOFT_TEST_ARGUMENTS_FILE", arguments_file().c_str());
  }
  void TearDown() override { ::SetEnvironmentVariableW(L"WENDLOFT_TEST_ARGUMENTS_FILE", nullptr); }

  fs::path arguments_file() const { return folder / "arguments.txt"; }

  // What the child wrote, once it has; empty after ten seconds.
  std::string child_arguments() const {
    for (int i = 0; i < 1000 && !fs::exists(arguments_file()); ++i) ::Sleep(10);
    return test::read_file(arguments_file());
  }

  test::TempFolder folder;
};

TEST_F(WindowsSpawnTest, ABareNameIsFoundOnPathAndTheChildReadsEveryArgumentBack) {
  wchar_t previous_path[32'767] = {};
  ::GetEnvironmentVariableW(L"PATH", previous_path, 32'767);
  ::SetEnvironmentVariableW(L"PATH", (L"relative;" + folder.path().native()).c_str());
  const std::vector<std::string> argv = {
      "wendloft-path-probe", "--gtest_filter=WindowsSpawnChild.*", "two words", "say \"hi\"", "C:\\My Folder\\", "",
      "caf\xc3\xa9"};
  auto started = spawn_detached(argv);
  ::SetEnvironmentVariableW(L"PATH", previous_path);
  ASSERT_TRUE(started) << started.error();
  std::string expected = platform::path_to_utf8(folder / "wendloft-path-probe.exe") + "\n";
  for (std::size_t i = 1; i < argv.size(); ++i) expected += argv[i] + "\n";
  EXPECT_EQ(child_arguments(), expected);
}

TEST_F(WindowsSpawnTest, NoProgramOrOneOnlyInTheWorkingFolderIsAnError) {
  wchar_t previous_folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous_folder);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.path().c_str()));
  auto in_working_folder = spawn_detached({"wendloft-path-probe.exe", "--gtest_filter=WindowsSpawnChild.*"});
  ::SetCurrentDirectoryW(previous_folder);
  ASSERT_FALSE(in_working_folder);
  EXPECT_NE(in_working_folder.error().find("not found"), std::string::npos) << in_working_folder.error();
  EXPECT_FALSE(spawn_detached({}));
  EXPECT_FALSE(spawn_detached({""}));
  auto missing = spawn_detached({platform::path_to_utf8(folder / "missing.exe")});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("CreateProcessW: ", 0), 0u) << missing.error();
}

TEST(WindowsProcessImages, AProcessImageIsItsExecutableAndAnEndedProcessHasNone) {
  const auto own = system_process_images().image_path(::GetCurrentProcessId());
  ASSERT_TRUE(own);
  EXPECT_TRUE(fs::equivalent(platform::path_from_utf8(*own), platform::path_from_utf8(executable_path()))) << *own;
  EXPECT_FALSE(system_process_images().image_path(0xFFFFFFF0u));
}

}  // namespace
}  // namespace wendloft::platform
