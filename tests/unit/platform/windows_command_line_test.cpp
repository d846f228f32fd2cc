#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.hpp"

namespace wendloft::platform {
namespace {

TEST(WindowsCommandLineTest, SplitsByTheWindowsRules) {
  const struct {
    const char* name;
    const char* line;
    std::vector<std::string> expected;
  } cases[] = {
      {"quoted program keeps backslashes", R"("C:\Program Files\app.exe" "%1")", {R"(C:\Program Files\app.exe)", "%1"}},
      {"bare program", "/opt/app --settings", {"/opt/app", "--settings"}},
      {"escaped quote", R"(p a\"b)", {"p", "a\"b"}},
      {"even backslashes before a quote", R"(p "a\\" b)", {"p", "a\\", "b"}},
      {"backslashes alone stay", R"(p a\\b)", {"p", "a\\\\b"}},
      {"doubled quote inside quotes", R"(p "a""b")", {"p", "a\"b"}},
      {"empty quoted argument", R"(p "")", {"p", ""}},
      {"runs of blanks", "p \t a   b ", {"p", "a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_windows_command_line(c.line), c.expected) << c.name;
}

TEST(WindowsCommandLineTest, JoinedArgumentsSplitBackAsThemselves) {
  const struct {
    const char* name;
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {"plain words stay bare", {R"(C:\Wendloft\wendloft.exe)", "--settings"}, R"("C:\Wendloft\wendloft.exe" --settings)"},
      {"spaces are quoted", {R"(C:\Program Files\w.exe)", "a b"}, R"("C:\Program Files\w.exe" "a b")"},
      {"empty argument", {"w.exe", ""}, R"("w.exe" "")"},
      {"quote escaped", {"w.exe", R"(say "hi")"}, R"("w.exe" "say \"hi\"")"},
      {"backslashes before a quote doubled", {"w.exe", R"(a\"b)"}, R"("w.exe" "a\\\"b")"},
      {"trailing backslashes in quotes doubled", {"w.exe", R"(C:\My Folder\)"}, R"("w.exe" "C:\My Folder\\")"},
      {"other backslashes stay", {"w.exe", R"(C:\a\b)"}, R"("w.exe" C:\a\b)"},
      {"silent installer", {R"(C:\Data\updates\setup 1.2.exe)", "/VERYSILENT", "/LOG=C:\\Data\\update-install.log"},
       R"("C:\Data\updates\setup 1.2.exe" /VERYSILENT /LOG=C:\Data\update-install.log)"},
  };
  for (const auto& c : cases) {
    const auto line = join_windows_command_line(c.argv);
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(*line, c.line) << c.name;
    EXPECT_EQ(split_windows_command_line(*line), c.argv) << c.name;
  }
}

TEST(WindowsCommandLineTest, NoLineForNoProgramOrAProgramNameWithAQuote) {
  EXPECT_FALSE(join_windows_command_line({}));
  EXPECT_FALSE(join_windows_command_line({""}));
  EXPECT_FALSE(join_windows_command_line({"w\".exe", "x"}));
}

}  // namespace
}  // namespace wendloft::platform
