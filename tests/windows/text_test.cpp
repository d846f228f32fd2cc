#include "platform/windows/windows_text.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using wendloft::platform::win32::error_text;
using wendloft::platform::win32::to_utf8;
using wendloft::platform::win32::to_wide;

TEST(WindowsText, RoundTripsTextOutsideTheBasicPlaneAndEmbeddedZeros) {
  const std::string text = "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
  const std::string with_zero("a\0b", 3);
  EXPECT_EQ(to_wide("J\xC3\xBCrgen"), L"J\u00FCrgen");
  EXPECT_EQ(to_wide("\xF0\x9F\x98\x80"), std::wstring(L"\xD83D\xDE00"));
  EXPECT_EQ(to_utf8(to_wide(text)), text);
  EXPECT_EQ(to_wide(with_zero), std::wstring(L"a\0b", 3));
  EXPECT_EQ(to_utf8(std::wstring(L"a\0b", 3)), with_zero);
  EXPECT_EQ(to_wide(""), L"");
  EXPECT_EQ(to_utf8(L""), "");
}

TEST(WindowsText, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(to_wide("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(to_wide("\xC3"), L"\uFFFD");
  EXPECT_EQ(to_utf8(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(to_utf8(std::wstring(1, wchar_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(WindowsText, ErrorTextNamesTheMessageAndTheCode) {
  const std::string missing = error_text(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(missing.ends_with(" (error 2)")) << missing;
  EXPECT_GT(missing.size(), std::string(" (error 2)").size()) << missing;
  EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
  EXPECT_EQ(error_text(0xE0001234), "unknown error (error 3758101044)");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(wendloft::platform::win32::last_error_text().ends_with(" (error 5)"));
}

}  // namespace
