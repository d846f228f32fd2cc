#include "settings/navigation.hpp"

#include <gtest/gtest.h>

#include "settings/web_link.hpp"
#include "support/fake_shell_opener.hpp"

namespace wendloft::settings {
namespace {

using test::FakeShellOpener;

TEST(NavigationFilterTest, AllowsOnlyTheOwnOrigin) {
  const std::string origin(SETTINGS_ORIGIN);
  // Look-alikes of the origin reach the browser only where the origin is a web
  // address (WebView2 serves the scheme on http).
  const bool web_origin = origin.starts_with("http://");
  const struct {
    std::string url;
    bool allowed;
    bool opened;  // handed to the browser
  } cases[] = {
      {origin, true, false},
      {origin + "/", true, false},
      {origin + "/#reports", true, false},
      {origin + "?x=1", true, false},
      {origin + "#top", true, false},
      {origin + ".evil/", false, web_origin},
      {origin + ":8080/", false, web_origin},
      {origin + "x", false, web_origin},
      {"tessarn://LOCALHOST/", false, false},
      {"tessarn:/localhost/", false, false},
      {"https://example.test/page", false, true},
      {"http://localhost/", false, true},
      {"mailto:a@b.c", false, false},
      {"file:///etc/passwd", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FakeShellOpener opener;
    EXPECT_EQ(navigation_filter(c.url, opener), c.allowed);
    EXPECT_EQ(opener.opened().size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(opener.opened()[0], c.url);
    }
  }
}

TEST(OpenWebLinkTest, OpensOnlyWebAddressesAsGiven) {
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.test/a?b#c", true},
      {"HTTPS://Example.test/", true},
      {"hTtP://x", true},
      {"http://", true},
      {"", false},
      {"http:/x", false},
      {"https:x", false},
      {" https://x", false},
      {"file:///tmp", false},
      {"javascript:alert(1)", false},
      {"mailto:a@b.c", false},
      {"ftp://x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FakeShellOpener opener;
    open_web_link(c.url, opener);
    EXPECT_EQ(opener.opened(), c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
  }
}

TEST(NewWindowHandlerTest, HandsWebAddressesToTheBrowser) {
  FakeShellOpener opener;
  new_window_handler("https://example.test/", opener);
  new_window_handler("tessarn://localhost/", opener);
  new_window_handler("file:///tmp", opener);
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://example.test/"});
}

TEST(SettingsPageAddressTest, ReportsFlagOpensTheReportsView) {
#ifdef _WIN32
  // WebView2 serves the custom scheme on plain http under a loopback host name.
  EXPECT_EQ(settings_page_address(false), "http://tessarn.localhost/");
  EXPECT_EQ(settings_page_address(true), "http://tessarn.localhost/#reports");
#else
  EXPECT_EQ(settings_page_address(false), "tessarn://localhost/");
  EXPECT_EQ(settings_page_address(true), "tessarn://localhost/#reports");
#endif
}

}  // namespace
}  // namespace wendloft::settings
