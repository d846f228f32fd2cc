#include <gtest/gtest.h>

#include "core/window/foreground_window.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

using platform::DesktopRect;

class X11ForegroundWindowTest : public ::testing::Test {
 protected:
  test::X11Screen screen{"1280x1024x24"};
  std::unique_ptr<platform::WindowSystem> windows = platform::create_window_system();
};

TEST_F(X11ForegroundWindowTest, ReadsTheActiveWindowsEwmhProperties) {
  const unsigned long window = screen.create_window(100, 50, 640, 480);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_utf8_property(window, "_NET_WM_NAME", "Caf\u00e9 MENU \u2014 Browser");
  screen.set_latin1_property(window, "WM_NAME", "legacy name");
  screen.set_cardinals(window, "_NET_FRAME_EXTENTS", {4, 6, 30, 8});  // left, right, top, bottom
  screen.set_cardinals(window, "_NET_WM_PID", {31337});

  const auto found = read_foreground_window(*windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->handle, window);
  EXPECT_EQ(found->title, "Caf\u00e9 MENU \u2014 Browser");
  EXPECT_EQ(found->lower_title, "caf\u00e9 menu \u2014 browser");
  EXPECT_EQ(found->bounds, (DesktopRect{96, 20, 746, 538}));
  EXPECT_EQ(found->process_id, 31337u);
  EXPECT_EQ(windows->window_rect(window), (DesktopRect{100, 50, 740, 530}));
}

TEST_F(X11ForegroundWindowTest, FallsBackToWmNameAndThePlainRectangle) {
  const unsigned long window = screen.create_window(10, 20, 300, 200);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_latin1_property(window, "WM_NAME", "Se\xf1or Terminal");  // ISO 8859-1

  const auto found = read_foreground_window(*windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "Se\u00f1or Terminal");
  EXPECT_EQ(found->bounds, (DesktopRect{10, 20, 310, 220})) << "no frame extents: the window's own rectangle";
  EXPECT_FALSE(found->process_id);
}

TEST_F(X11ForegroundWindowTest, LongTitlesAreCutAt511Units) {
  const unsigned long window = screen.create_window(0, 0, 50, 50);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_utf8_property(window, "_NET_WM_NAME", std::string(510, 'a') + "\U0001F600" + "tail");
  const auto found = read_foreground_window(*windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, std::string(510, 'a') + "\xEF\xBF\xBD") << "the cut falls inside the pair";
}

TEST_F(X11ForegroundWindowTest, NoActiveWindowMinimisedOrGone) {
  EXPECT_FALSE(read_foreground_window(*windows)) << "no _NET_ACTIVE_WINDOW";
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", 0);
  EXPECT_FALSE(read_foreground_window(*windows)) << "_NET_ACTIVE_WINDOW of None";

  const unsigned long window = screen.create_window(0, 0, 50, 50);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_atoms(window, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_HIDDEN"});
  EXPECT_FALSE(read_foreground_window(*windows)) << "minimised";
  screen.set_atoms(window, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT"});
  EXPECT_TRUE(read_foreground_window(*windows));

  screen.destroy_window(window);  // the property still names it
  const auto gone = read_foreground_window(*windows);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->title, "");
  EXPECT_EQ(gone->bounds, (DesktopRect{0, 0, 0, 0}));
  EXPECT_FALSE(gone->process_id);

  // The errors about the gone window are not blamed on the next one.
  const unsigned long next = screen.create_window(40, 40, 100, 100);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", next);
  screen.set_cardinals(next, "_NET_FRAME_EXTENTS", {1, 2, 3, 4});
  const auto found = read_foreground_window(*windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bounds, (DesktopRect{39, 37, 142, 144})) << "the frame bounds, not the plain rectangle";
}

}  // namespace
}  // namespace wendloft
