#include "platform/utf8_path.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

using platform::path_from_utf8;
using platform::path_to_utf8;

// "Jürgen 日本 😀": two-, three- and four-byte sequences.
const std::string kName = "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";

TEST(Utf8Path, NonAsciiTextNamesTheSameFileBothWays) {
  const std::filesystem::path path = path_from_utf8(kName);
#ifdef _WIN32
  EXPECT_EQ(path.native(), L"J\u00FCrgen \u65E5\u672C \xD83D\xDE00");
#else
  EXPECT_EQ(path.native(), kName);
#endif
  EXPECT_EQ(path_to_utf8(path), kName);
  EXPECT_EQ(path_to_utf8(path_from_utf8("a/b/" + kName + ".json").filename()), kName + ".json");

  // A real file under a folder of that name is found again by its UTF-8 name.
  test::TempFolder folder;
  const std::filesystem::path file = folder.path() / path_from_utf8(kName) / path_from_utf8(kName + ".txt");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  const std::string text = path_to_utf8(file);
  EXPECT_TRUE(text.ends_with(kName + "/" + kName + ".txt") || text.ends_with(kName + "\\" + kName + ".txt")) << text;
  EXPECT_TRUE(std::filesystem::is_regular_file(path_from_utf8(text)));
}

TEST(Utf8Path, BrokenTextStillMakesAPath) {
  const std::string broken = "a\xFF" "b\xC3";
#ifdef _WIN32
  // UTF-16 names cannot hold stray bytes: each becomes U+FFFD.
  EXPECT_EQ(path_from_utf8(broken).native(), L"a\uFFFDb\uFFFD");
  EXPECT_EQ(path_to_utf8(std::filesystem::path(std::wstring(L"a\xD800" L"b"))), "a\xEF\xBF\xBD" "b");
#else
  // File names are bytes here: kept as they are.
  EXPECT_EQ(path_from_utf8(broken).native(), broken);
  EXPECT_EQ(path_to_utf8(path_from_utf8(broken)), broken);
#endif
  EXPECT_TRUE(path_from_utf8("").empty());
  EXPECT_EQ(path_to_utf8(std::filesystem::path()), "");
}

}  // namespace
}  // namespace wendloft
