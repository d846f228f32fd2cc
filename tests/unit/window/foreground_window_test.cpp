#include "core/window/foreground_window.hpp"

#include <gtest/gtest.h>

#include "support/fake_foreground_window.hpp"

namespace wendloft {
namespace {

using platform::WindowError;
using platform::DesktopRect;

TEST(ReadForegroundWindow, ReadsTitleBoundsAndProcess) {
  test::FakeWindowSystem windows;
  windows.title = std::u16string(u"Cats - Google Search - \u00C9DITION \u0130");
  const auto window = read_foreground_window(windows);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->handle, 0x2au);
  EXPECT_EQ(window->title, "Cats - Google Search - \u00C9DITION \u0130");
  EXPECT_EQ(window->lower_title, "cats - google search - \u00e9dition i\u0307");
  EXPECT_EQ(window->bounds, (DesktopRect{10, 20, 810, 620}));
  EXPECT_EQ(window->process_id, 4242u);
  EXPECT_EQ(windows.last_buffer, 512u);
}

TEST(ReadForegroundWindow, NoWindowOrAMinimisedOneIsNoWindow) {
  test::FakeWindowSystem none;
  none.foreground.reset();
  EXPECT_FALSE(read_foreground_window(none));
  EXPECT_EQ(none.queries, 1);

  test::FakeWindowSystem minimised;
  minimised.iconic = true;
  EXPECT_FALSE(read_foreground_window(minimised));
  EXPECT_EQ(minimised.queries, 2) << "nothing more is read of a minimised window";
}

TEST(ReadForegroundWindow, TitlesUpTo511UnitsAreReadWhole) {
  struct Case {
    std::u16string title;
    std::string expected;
  };
  const std::u16string a511(511, u'A');
  const std::u16string pair = u"\U0001F600";  // two units
  const Case cases[] = {
      {a511, std::string(511, 'A')},
      {a511 + u"B", std::string(511, 'A')},                                // cut after 511 units
      {std::u16string(510, u'x') + pair, std::string(510, 'x') + "\xEF\xBF\xBD"},  // cut inside the pair
      {std::u16string(509, u'x') + pair, std::string(509, 'x') + "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    test::FakeWindowSystem windows;
    windows.title = c.title;
    const auto window = read_foreground_window(windows);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, c.expected) << c.title.size();
  }
}

TEST(ReadForegroundWindow, FailedQueriesLeaveTheirItemEmpty) {
  struct Case {
    const char* name;
    bool frame_fails;
    bool rect_fails;
    DesktopRect bounds;
  };
  const Case cases[] = {
      {"frame bounds", false, false, {10, 20, 810, 620}},
      {"window rectangle when the frame fails", true, false, {2, 12, 818, 628}},
      {"zero when both fail", true, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    test::FakeWindowSystem windows;
    if (c.frame_fails) windows.frame_bounds = std::unexpected(WindowError{"no frame"});
    if (c.rect_fails) windows.rect = std::unexpected(WindowError{"no rect"});
    const auto window = read_foreground_window(windows);
    ASSERT_TRUE(window) << c.name;
    EXPECT_EQ(window->bounds, c.bounds) << c.name;
  }

  test::FakeWindowSystem windows;
  windows.title = std::unexpected(WindowError{"access denied"});
  windows.process_id.reset();
  const auto window = read_foreground_window(windows);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "");
  EXPECT_EQ(window->lower_title, "");
  EXPECT_FALSE(window->process_id);
}

}  // namespace
}  // namespace wendloft
