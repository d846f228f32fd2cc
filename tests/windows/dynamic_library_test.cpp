#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dynamic_library.hpp"
#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"
#include "platform/windows/windows_dynamic_library.hpp"
#include "support/temp_folder.hpp"

// Exported by this test program, which the tests load again as a library
// from a copy: a file of our own, where no system library would tell a
// system search from a load by path.
extern "C" {
__declspec(dllexport) int wendloft_probe_export = 42;
}

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

// A loaded library cannot be deleted, so a folder may outlive its test.
constexpr auto kReplace = fs::copy_options::overwrite_existing;

class WindowsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(platform::path_from_utf8(executable_path()), folder / "probe.dll", kReplace);
    ::GetCurrentDirectoryW(MAX_PATH, previous_folder_);
  }
  void TearDown() override { ::SetCurrentDirectoryW(previous_folder_); }

  test::TempFolder folder;
  wchar_t previous_folder_[MAX_PATH] = {};
};

TEST_F(WindowsLibraryTest, AFullPathLoadsThatFileAndItsSymbolsAreFound) {
  auto library = library_loader().open(folder / "probe.dll");
  ASSERT_TRUE(library) << library.error();
  auto* value = static_cast<int*>((*library)->symbol("wendloft_probe_export"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 42);
  EXPECT_EQ((*library)->symbol("no_such_symbol"), nullptr);
}

TEST_F(WindowsLibraryTest, ABareNameIsNeverLoadedFromTheWorkingFolder) {
  // A name of its own: a module loaded before is found again by its name.
  fs::copy_file(folder / "probe.dll", folder / "working-folder-probe.dll", kReplace);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.path().c_str()));
  auto library = library_loader().open("working-folder-probe.dll");
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error().rfind("LoadLibraryExW: ", 0), 0u) << library.error();
  // A relative path with a folder names a file: it is made absolute first.
  fs::create_directories(folder / "sub");
  fs::copy_file(folder / "probe.dll", folder / "sub" / "probe.dll", kReplace);
  EXPECT_TRUE(library_loader().open(fs::path("sub") / "probe.dll"));
}

TEST_F(WindowsLibraryTest, SystemLibrariesLoadByNameAndMissingFilesFail) {
  auto kernel = library_loader().open("kernel32.dll");
  ASSERT_TRUE(kernel) << kernel.error();
  EXPECT_NE((*kernel)->symbol("GetProcAddress"), nullptr);
  EXPECT_FALSE(library_loader().open(folder / "missing.dll"));
}

TEST(WindowsLoadRequest, FlagsKeepTheWorkingFolderOutOfEverySearch) {
  const auto bare = win32::load_request("onnxruntime.dll");
  EXPECT_EQ(bare.path, fs::path("onnxruntime.dll"));
  EXPECT_EQ(bare.flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  const auto with_folder = win32::load_request(fs::path("C:/Program Files/Wendloft/onnxruntime.dll"));
  EXPECT_EQ(with_folder.path, fs::path(L"C:\\Program Files\\Wendloft\\onnxruntime.dll"));
  EXPECT_EQ(with_folder.flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
}

}  // namespace
}  // namespace wendloft::platform
