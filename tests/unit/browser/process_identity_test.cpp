#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/browser/process_identity.hpp"
#include "support/fake_process_images.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

TEST(ImagePathStem, TakesTheLowerCasedStemOfTheLastComponent) {
  struct Case {
    const char* path;
    std::optional<std::string> stem;
  };
  const Case cases[] = {
      {R"(C:\Program Files\Mozilla Firefox\Firefox.EXE)", "firefox"},
      {"/usr/lib/firefox/firefox", "firefox"},
      {R"(C:\Tools\archive.tar.gz)", "archive.tar"},
      {"/opt/.hidden", ".hidden"},
      {"/opt/..", ".."},
      {"/opt/..tool", "."},
      {R"(C:\Apps\Browser\)", "browser"},
      {"ÉDGE.exe", "édge"},
      {"/bin/\xff.exe", "\uFFFD"},
      {"name", "name"},
      {"", std::nullopt},
      {"/", std::nullopt},
      {R"(\\)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(image_path_stem(c.path), c.stem) << c.path;
}

TEST(ProcessImageStem, AsksThePlatformOnce) {
  test::FakeProcessImages images;
  images.set(42, R"(C:\Program Files\Google\Chrome\Application\chrome.exe)");
  EXPECT_EQ(process_image_stem(images, 42), "chrome");
  EXPECT_EQ(process_image_stem(images, 43), std::nullopt);  // ended or protected
  EXPECT_EQ(images.calls(), 2);
}

TEST(ProcessImageStem, ReadsRealProcesses) {
  auto& images = platform::system_process_images();
  EXPECT_EQ(process_image_stem(images, static_cast<std::uint32_t>(::getpid())), "wendloft_unit_tests");
  EXPECT_EQ(process_image_stem(images, 0x7FFFFFF0u), std::nullopt);
}

TEST(ProcessImageStem, NamesAProgramWhoseFileWasReplacedWhileItRuns) {
  test::TempFolder folder;
  const auto program = folder / "Waterfox";
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ), 0);
  // Wait until the child runs the copied program rather than the test binary.
  for (int i = 0; i < 200; ++i) {
    const auto image = platform::system_process_images().image_path(static_cast<std::uint32_t>(child));
    if (image && image->ends_with("Waterfox")) break;
    ::usleep(5000);
  }
  std::filesystem::remove(program);
  EXPECT_EQ(process_image_stem(platform::system_process_images(), static_cast<std::uint32_t>(child)), "waterfox");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(IsBrowserProcess, KnowsExactlyTheListedStems) {
  for (const char* stem : {"arc", "zen", "brave", "opera", "chrome", "msedge", "floorp", "safari", "firefox", "vivaldi",
                           "thorium", "browser", "opera_gx", "chromium", "iexplore", "waterfox", "librewolf",
                           "duckduckgo"}) {
    EXPECT_TRUE(is_browser_process(stem)) << stem;
  }
  for (const char* stem : {"firefox-beta", "chrome.exe", "Firefox", "explorer", "code", "", "chrom"}) {
    EXPECT_FALSE(is_browser_process(stem)) << stem;
  }
}

}  // namespace
}  // namespace wendloft
