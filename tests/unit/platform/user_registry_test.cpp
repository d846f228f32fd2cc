#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/desktop_entry.hpp"
#include "platform/user_registry.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kScheme = "Software\\Classes\\wendloft";

// What a desktop makes of an Exec value: GLib's key-file unescaping, then the
// field codes, then its shell-like word splitting.
std::vector<std::string> launched_argv(const std::string& exec_value, const std::string& url) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  const std::string text = "[Desktop Entry]\nExec=" + exec_value + "\n";
  EXPECT_TRUE(g_key_file_load_from_data(file, text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
  g_autofree char* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  std::string expanded;
  for (const char* c = exec; *c; ++c) {
    if (*c == '%' && c[1] == '%') expanded += '%', ++c;
    else if (*c == '%' && c[1] == 'u') expanded += "'" + url + "'", ++c;
    else expanded += *c;
  }
  int argc = 0;
  char** argv = nullptr;
  EXPECT_TRUE(g_shell_parse_argv(expanded.c_str(), &argc, &argv, nullptr)) << expanded;
  std::vector<std::string> out(argv, argv + argc);
  g_strfreev(argv);
  return out;
}

TEST(DesktopEntryTest, ExecValuesReadBackAsTheSameArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/wendloft/bin/wendloft"},
      {"/home/a user/bin/wendloft", "--settings"},
      {"/tmp/it's \"quoted\"/wendloft"},
      {"/tmp/$HOME/`id`/wendloft"},
      {"/tmp/back\\slash\\/wendloft"},
      {"/tmp/100%/wendloft", "50%"},
      {"/tmp/semi;colon&amp|pipe*?#()~<>/wendloft"},
      {"/tmp/tab\there/new\nline", ""},
  };
  for (const auto& argv : cases) {
    const auto exec = platform::linux_desktop::exec_value(argv);
    ASSERT_TRUE(exec) << argv[0];
    EXPECT_EQ(launched_argv(*exec, "x"), argv) << *exec;
  }
}

TEST(DesktopEntryTest, TheUrlPlaceholderBecomesTheLinkAndABadProgramIsRefused) {
  const auto exec = platform::linux_desktop::exec_value({"/opt/w/wendloft", "%1"});
  ASSERT_TRUE(exec);
  EXPECT_EQ(*exec, "/opt/w/wendloft %u");
  EXPECT_EQ(launched_argv(*exec, "wendloft://auth?code=1&state=2"),
            (std::vector<std::string>{"/opt/w/wendloft", "wendloft://auth?code=1&state=2"}));
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{}, {""}, {"wendloft"}, {"bin/w"}})
    EXPECT_FALSE(platform::linux_desktop::exec_value(bad)) << (bad.empty() ? "no argv" : bad[0]);
}

TEST(DesktopEntryTest, MimeappsEditKeepsOtherLinesAndReplacesTheOldAssociation) {
  using platform::linux_desktop::remove_default_application;
  using platform::linux_desktop::set_default_application;
  const std::string scheme = "x-scheme-handler/wendloft";
  EXPECT_EQ(set_default_application("", scheme, "w.desktop"), "[Default Applications]\n" + scheme + "=w.desktop\n");

  const std::string existing =
      "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
      "text/html=firefox.desktop\n" + scheme + "=old.desktop\n\n[Removed Associations]\nimage/png=x.desktop\n";
  const std::string set = set_default_application(existing, scheme, "w.desktop");
  EXPECT_EQ(set,
            "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
            "text/html=firefox.desktop\n" + scheme + "=w.desktop\n\n[Removed Associations]\nimage/png=x.desktop\n");
  EXPECT_EQ(set_default_application(set, scheme, "w.desktop"), set);  // written again: unchanged

  const std::string without_group = "[Added Associations]\ntext/plain=gedit.desktop;\n";
  EXPECT_EQ(set_default_application(without_group, scheme, "w.desktop"),
            without_group + "\n[Default Applications]\n" + scheme + "=w.desktop\n");

  EXPECT_EQ(remove_default_application(set, scheme, "w.desktop"),
            "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
            "text/html=firefox.desktop\n\n[Removed Associations]\nimage/png=x.desktop\n");
  EXPECT_EQ(remove_default_application(existing, scheme, "w.desktop"), existing);  // another program's stays
}

// The user's folders in a temporary folder.
class UserRegistryTest : public ::testing::Test {
 protected:
  fs::path autostart(const char* name) const { return home.path() / "config" / "autostart" / name; }
  fs::path scheme_entry() const { return home.path() / "data" / "applications" / "wendloft-scheme.desktop"; }
  fs::path mimeapps() const { return home.path() / "config" / "mimeapps.list"; }
  platform::UserRegistry& registry = platform::user_registry();
  test::TempFolder home;
  test::ScopedEnv config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
  test::ScopedEnv data{"XDG_DATA_HOME", (home.path() / "data").string()};
};

TEST_F(UserRegistryTest, TheRunValueIsAnAutostartEntryNamedAfterIt) {
  ASSERT_TRUE(registry.write_string(kRun, "Wendloft", "\"/opt/my apps/wendloft\""));
  EXPECT_EQ(test::read_file(autostart("wendloft.desktop")),
            "[Desktop Entry]\nType=Application\nName=Wendloft\nExec=\"/opt/my apps/wendloft\"\n");
  EXPECT_TRUE(registry.delete_value(kRun, "WENDLOFT"));  // keys and names ignore letter case
  EXPECT_FALSE(fs::exists(autostart("wendloft.desktop")));
  EXPECT_EQ(registry.delete_value(kRun, "Tessarn").error(), platform::RegistryError::not_found);
}

TEST_F(UserRegistryTest, AnEmptyOrRelativeProgramOrAnotherKeyIsNotWritten) {
  EXPECT_FALSE(registry.write_string(kRun, "Wendloft", "\"\""));
  EXPECT_FALSE(registry.write_string(kRun, "Wendloft", "wendloft"));
  EXPECT_FALSE(registry.write_string(kRun, "../escape", "\"/opt/w\""));
  EXPECT_FALSE(registry.write_string("Software\\Other", std::nullopt, "x"));
  EXPECT_FALSE(registry.write_string(std::string(kScheme) + "\\shell\\open\\command", std::nullopt, "\"\" \"%1\""));
  EXPECT_FALSE(fs::exists(home.path() / "config" / "autostart"));
  EXPECT_FALSE(fs::exists(scheme_entry()));
}

TEST_F(UserRegistryTest, TheSchemeKeysBuildOneHandlerEntryAndItsDefault) {
  fs::create_directories(mimeapps().parent_path());
  test::write_file(mimeapps(), "[Default Applications]\ntext/html=firefox.desktop\n");
  ASSERT_TRUE(registry.write_string(kScheme, std::nullopt, "URL:Wendloft"));
  ASSERT_TRUE(registry.write_string(kScheme, "URL Protocol", ""));
  ASSERT_TRUE(registry.write_string(std::string(kScheme) + "\\DefaultIcon", std::nullopt, "\"/opt/w/wendloft\",0"));
  ASSERT_TRUE(registry.write_string(std::string(kScheme) + "\\shell\\open\\command", std::nullopt,
                                    "\"/opt/w/wendloft\" \"%1\""));
  EXPECT_EQ(test::read_file(scheme_entry()),
            "[Desktop Entry]\nType=Application\nNoDisplay=true\nName=URL:Wendloft\nExec=/opt/w/wendloft %u\n"
            "MimeType=x-scheme-handler/wendloft;\n");
  EXPECT_EQ(test::read_file(mimeapps()),
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/wendloft=wendloft-scheme.desktop\n");

  ASSERT_TRUE(registry.delete_key(kScheme));
  EXPECT_FALSE(fs::exists(scheme_entry()));
  EXPECT_EQ(test::read_file(mimeapps()), "[Default Applications]\ntext/html=firefox.desktop\n");
}

}  // namespace
}  // namespace wendloft
