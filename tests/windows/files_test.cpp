#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "support/owner_only_windows.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

void open_to_everyone(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(descriptor);
}

TEST(WindowsFiles, AtomicWriteReplacesTheTargetWholeForItsOwnerAlone) {
  test::TempFolder folder;
  test::write_file(folder / "state.json", "old and longer");
  ASSERT_TRUE(write_file_atomically(folder / "state.json", folder / "state.tmp", "new"));
  EXPECT_EQ(test::read_file(folder / "state.json"), "new");
  EXPECT_FALSE(fs::exists(folder / "state.tmp"));
  EXPECT_TRUE(test::is_owner_only(folder / "state.json"));
}

TEST(WindowsFiles, AStaleTemporaryOpenToEveryoneIsMadeTheOwnersBeforeItIsWritten) {
  test::TempFolder folder;
  test::write_file(folder / "token.tmp", "left by a crash");
  open_to_everyone(folder / "token.tmp");
  ASSERT_TRUE(write_file_atomically(folder / "token.bin", folder / "token.tmp", "sealed"));
  EXPECT_EQ(test::read_file(folder / "token.bin"), "sealed");
  EXPECT_TRUE(test::is_owner_only(folder / "token.bin"));
}

TEST(WindowsFiles, FailedAtomicWritesLeaveTheTargetAndNoTemporary) {
  struct Case {
    const char* name;
    void (*arrange)(const test::TempFolder&);
    bool temporary_stays;  // a folder in the temporary's place is not ours to remove
  };
  const Case cases[] = {
      {"temporary blocked by a folder",
       [](const test::TempFolder& f) {
         test::write_file(f / "state.json", "old");
         fs::create_directory(f / "state.tmp");
       },
       true},
      {"target is a folder with files",
       [](const test::TempFolder& f) { fs::create_directories(f / "state.json" / "inside"); }, false},
      {"target held open without delete sharing",
       [](const test::TempFolder& f) { test::write_file(f / "state.json", "old"); }, false},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    c.arrange(folder);
    // Only the third case holds the target; opening it elsewhere does no harm.
    HANDLE held = ::CreateFileW((folder / "state.json").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    auto result = write_file_atomically(folder / "state.json", folder / "state.tmp", "new");
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(": "), std::string::npos) << c.name << ": " << result.error();
    if (fs::is_regular_file(folder / "state.json")) {
      EXPECT_EQ(test::read_file(folder / "state.json"), "old") << c.name;
    }
    EXPECT_EQ(fs::exists(folder / "state.tmp"), c.temporary_stays) << c.name;
  }
}

TEST(WindowsFiles, AppendCreatesThenAddsAndTheFileCanBeRenamedBetweenAppends) {
  test::TempFolder folder;
  ASSERT_TRUE(append_to_file(folder / "wendloft.log", "one\n"));
  ASSERT_TRUE(append_to_file(folder / "wendloft.log", "two\n"));
  EXPECT_EQ(test::read_file(folder / "wendloft.log"), "one\ntwo\n");
  EXPECT_TRUE(test::is_owner_only(folder / "wendloft.log"));
  fs::rename(folder / "wendloft.log", folder / "wendloft.log.1");
  ASSERT_TRUE(append_to_file(folder / "wendloft.log", "three\n"));
  EXPECT_EQ(test::read_file(folder / "wendloft.log"), "three\n");
  EXPECT_FALSE(append_to_file(folder / "missing" / "wendloft.log", "x"));
}

TEST(WindowsFiles, WritableFileEmptiesWritesFlushesAndRefusesWritesOnceClosed) {
  test::TempFolder folder;
  test::write_file(folder / "installer.exe", "an older download, longer than the new one");
  auto file = create_program_file(folder / "installer.exe");
  ASSERT_TRUE(file) << file.error();
  ASSERT_TRUE((*file)->write("MZ"));
  ASSERT_TRUE((*file)->write(std::string(100'000, 'x')));
  ASSERT_TRUE((*file)->close());
  EXPECT_FALSE((*file)->write("late"));
  EXPECT_FALSE((*file)->close());
  EXPECT_EQ(test::read_file(folder / "installer.exe"), "MZ" + std::string(100'000, 'x'));
  EXPECT_TRUE(test::is_owner_only(folder / "installer.exe"));
  EXPECT_FALSE(create_file(folder / "missing" / "model.onnx"));
}

TEST(WindowsFiles, ReplaceFileRenamesOverAnExistingFile) {
  test::TempFolder folder;
  test::write_file(folder / "model.part", "new");
  test::write_file(folder / "model.onnx", "old");
  ASSERT_TRUE(replace_file(folder / "model.part", folder / "model.onnx"));
  EXPECT_EQ(test::read_file(folder / "model.onnx"), "new");
  EXPECT_FALSE(fs::exists(folder / "model.part"));
  auto missing = replace_file(folder / "model.part", folder / "model.onnx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("MoveFileExW: ", 0), 0u) << missing.error();
}

TEST(WindowsFiles, PrivateFolderIsMadeWithItsParentsAndOnlyAFolderWillDo) {
  test::TempFolder folder;
  const fs::path data = folder / "Local" / "Wendloft";
  ASSERT_TRUE(create_private_folder(data));
  EXPECT_TRUE(test::is_owner_only(data));
  EXPECT_TRUE(create_private_folder(data));  // already there
  test::write_file(folder / "file", "x");
  EXPECT_FALSE(create_private_folder(folder / "file"));
}

// Wine accepts a new DACL for an existing folder without changing its mode, so
// only the answers are checked here.
TEST(WindowsFiles, MakeFolderPrivateTakesAFolderAndRefusesAnythingElse) {
  test::TempFolder folder;
  fs::create_directory(folder / "Wendloft");
  EXPECT_TRUE(make_folder_private(folder / "Wendloft"));
  test::write_file(folder / "file", "x");
  EXPECT_EQ(make_folder_private(folder / "file").error(), "not a folder");
  EXPECT_FALSE(make_folder_private(folder / "missing"));
}

}  // namespace
}  // namespace wendloft::platform
