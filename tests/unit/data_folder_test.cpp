#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/files/data_folder.hpp"
#include "core/log/log.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"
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

TEST(DataFolder, ALocalAppDataUnderANonAsciiNameIsTakenAsItIs) {
  test::TempFolder temp;
  const fs::path base = temp.path() / platform::path_from_utf8("J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC");
  fs::create_directory(base);
  test::ScopedEnv env("LOCALAPPDATA", platform::path_to_utf8(base));
  EXPECT_EQ(data_folder(), base / "Wendloft");
  EXPECT_TRUE(fs::is_directory(base / "Wendloft"));
  log_line("first");
  EXPECT_TRUE(fs::is_regular_file(base / "Wendloft" / "wendloft.log"));
}

#ifdef _WIN32
// Without LOCALAPPDATA Windows takes the LocalAppData known folder: the folder the
// session's own LOCALAPPDATA names, the user's real one. These cases read the base
// and create nothing there; the XDG variables have no say on Windows.
fs::path session_local_app_data() {
  const auto value = platform::environment_variable("LOCALAPPDATA");
  return value ? platform::path_from_utf8(*value) : fs::path();
}

TEST(DataFolder, WithoutLocalAppDataUsesTheUserDataBase) {
  const fs::path known = session_local_app_data();
  ASSERT_TRUE(known.is_absolute()) << "the session names no LocalAppData folder";
  test::TempFolder base;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv xdg("XDG_DATA_HOME", base.path().string());
  EXPECT_EQ(data_folder_base(), known);
}

TEST(DataFolder, AnEmptyOrRelativeLocalAppDataCountsAsUnset) {
  const fs::path known = session_local_app_data();
  ASSERT_TRUE(known.is_absolute()) << "the session names no LocalAppData folder";
  // A rooted path without a drive and a path relative to a drive are not absolute either.
  for (const char* value : {"", "relative", ".\\here", "relative\\Wendloft", "\\rooted", "C:drive-relative"}) {
    test::ScopedEnv local("LOCALAPPDATA", std::string(value));
    EXPECT_EQ(data_folder_base(), known) << value;
  }
}
#else
TEST(DataFolder, WithoutLocalAppDataUsesTheUserDataBase) {
  test::TempFolder base;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv xdg("XDG_DATA_HOME", base.path().string());
  EXPECT_EQ(data_folder(), base / "Wendloft");
}

TEST(DataFolder, AnEmptyOrRelativeLocalAppDataCountsAsUnset) {
  for (const char* value : {"", "relative", "./here", "relative/Wendloft"}) {
    test::TempFolder base;
    test::ScopedEnv local("LOCALAPPDATA", std::string(value));
    test::ScopedEnv xdg("XDG_DATA_HOME", base.path().string());
    EXPECT_EQ(data_folder(), base / "Wendloft") << value;
    EXPECT_FALSE(fs::exists(fs::path(value) / "Wendloft")) << value;
  }
}
#endif

// Access bits and the umask are POSIX; the Windows backend's owner-only DACLs have tests of their own.
#ifndef _WIN32
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Sets the process's umask for one test.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(DataFolder, FolderAndFilesAreTheOwnersAloneWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    test::TempFolder base;
    test::ScopedEnv env("LOCALAPPDATA", base.path().string());
    const ScopedUmask umask(mask);
    const fs::path folder = data_folder();
    EXPECT_EQ(mode_of(folder), 0700u) << mask;
    log_line("first");
    EXPECT_EQ(mode_of(folder / "wendloft.log"), 0600u) << mask;
    ASSERT_TRUE(platform::write_file_atomically(folder / "state.json", folder / "state.tmp", "{}"));
    EXPECT_EQ(mode_of(folder / "state.json"), 0600u) << mask;
  }
}

TEST(DataFolder, LooseFoldersAndLogsOfOlderRunsAreTightened) {
  for (const char* name : {"Wendloft", "Tessarn"}) {
    test::TempFolder base;
    test::ScopedEnv env("LOCALAPPDATA", base.path().string());
    const ScopedUmask umask(0);
    fs::create_directory(base / name);
    fs::permissions(base / name, fs::perms(0777));
    test::write_file(base / name / "wendloft.log", "old line\n");
    fs::permissions(base / name / "wendloft.log", fs::perms(0666));
    EXPECT_EQ(data_folder(), base / name);
    EXPECT_EQ(mode_of(base / name), 0700u) << name;
    log_line("next");
    EXPECT_EQ(mode_of(base / name / "wendloft.log"), 0600u) << name;
    EXPECT_TRUE(test::read_file(base / name / "wendloft.log").starts_with("old line\n")) << name;
  }
}

#endif

#ifdef _WIN32
// The known folder is found whatever the environment holds: the temporary folder,
// moved by TMP and TEMP, is not taken while it is.
TEST(DataFolder, WithoutAnyBaseUsesTheTemporaryFolder) {
  const fs::path known = session_local_app_data();
  ASSERT_TRUE(known.is_absolute()) << "the session names no LocalAppData folder";
  test::TempFolder temp;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv no_profile("USERPROFILE", std::nullopt);
  test::ScopedEnv tmp("TMP", platform::path_to_utf8(temp.path()));
  test::ScopedEnv temp_variable("TEMP", platform::path_to_utf8(temp.path()));
  ASSERT_EQ(platform::temp_folder(), temp.path());
  EXPECT_EQ(data_folder_base(), known);
}
#else
TEST(DataFolder, WithoutAnyBaseUsesTheTemporaryFolder) {
  test::TempFolder temp;
  test::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
  test::ScopedEnv no_home("HOME", std::nullopt);
  test::ScopedEnv tmpdir("TMPDIR", temp.path().string());
  EXPECT_EQ(data_folder(), temp / "Wendloft");
}
#endif

}  // namespace
}  // namespace wendloft
