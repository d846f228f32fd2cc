#include <windows.h>

#include <gtest/gtest.h>

#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"
#include "support/scoped_env.hpp"

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

// Sets a variable through the system itself, which also allows an empty value.
class SystemVariable {
 public:
  SystemVariable(const wchar_t* name, const wchar_t* value) : name_(name) { ::SetEnvironmentVariableW(name, value); }
  ~SystemVariable() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

TEST(WindowsEnvironment, VariablesReadAsUtf8AndUnsetDiffersFromEmpty) {
  const std::wstring long_value(5'000, L'x');
  SystemVariable name(L"WENDLOFT_TEST_NAME", L"Zo\u00eb \u6771\u4eac");
  SystemVariable empty(L"WENDLOFT_TEST_EMPTY", L"");
  SystemVariable long_one(L"WENDLOFT_TEST_LONG", long_value.c_str());
  EXPECT_EQ(environment_variable("WENDLOFT_TEST_NAME"), "Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac");
  EXPECT_EQ(environment_variable("WENDLOFT_TEST_EMPTY"), "");
  EXPECT_EQ(environment_variable("WENDLOFT_TEST_LONG"), std::string(5'000, 'x'));
  EXPECT_EQ(environment_variable("WENDLOFT_TEST_UNSET"), std::nullopt);
}

TEST(WindowsEnvironment, FoldersAreAbsoluteExistingFolders) {
  for (const fs::path& folder : {temp_folder(), user_data_base(), user_config_base(), program_folder()}) {
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_NE(folder.native().back(), L'\\') << folder;
  }
  EXPECT_NE(user_data_base(), user_config_base());  // Local and Roaming
}

TEST(WindowsEnvironment, TheExecutableIsThisProgramInItsFolder) {
  const fs::path exe = platform::path_from_utf8(executable_path());
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
  EXPECT_EQ(exe.extension(), ".exe");
  EXPECT_EQ(exe.parent_path(), program_folder());
  EXPECT_EQ(process_id(), ::GetCurrentProcessId());
}

TEST(WindowsEnvironment, ComputerNameFromTheVariableElseFromTheSystem) {
  wchar_t system_name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(::GetComputerNameW(system_name, &size));
  {
    test::ScopedEnv set("COMPUTERNAME", "Study-PC");
    EXPECT_EQ(computer_name(), "Study-PC");
  }
  test::ScopedEnv unset("COMPUTERNAME", std::nullopt);
  const auto name = computer_name();
  ASSERT_TRUE(name);
  EXPECT_EQ(platform::path_from_utf8(*name), fs::path(system_name));
}

}  // namespace
}  // namespace wendloft::platform
