// The foreground-window and top-level-window backends on windows this test
// makes on the desktop.
#include <gtest/gtest.h>

#include <string>

#include "platform/foreground_window.hpp"
#include "platform/top_level_windows.hpp"
#include "platform/windows/windows_window_handle.hpp"
#include "test_window.hpp"

namespace {

using wendloft::platform::win32::to_handle;
using wendloft::testing::TestWindow;

constexpr RECT kPlacement{40, 50, 440, 350};

// Titles of this test process's own windows: other test processes share the desktop.
std::wstring own_title(const std::wstring& title) { return title + L" " + std::to_wstring(GetCurrentProcessId()); }

TEST(WindowsForegroundWindow, ReadsTheTitleBoundsAndProcessOfTheWindowInFront) {
  const std::wstring title = own_title(L"Wendloft test \u00E9t\u00E9 window");
  TestWindow window(title, kPlacement);
  auto windows = wendloft::platform::create_window_system();
  // Windows of parallel tests may take the front meanwhile: ask again until ours is there.
  std::optional<wendloft::platform::WindowHandle> foreground;
  ASSERT_TRUE(TestWindow::pump_until([&] {
    SetForegroundWindow(window.handle());
    foreground = windows->foreground_window();
    return foreground == to_handle(window.handle());
  }));

  EXPECT_FALSE(windows->is_iconic(*foreground));
  EXPECT_EQ(windows->window_text(*foreground, 512),
            std::u16string(reinterpret_cast<const char16_t*>(title.c_str()), title.size()));
  EXPECT_EQ(windows->window_process_id(*foreground), GetCurrentProcessId());
  const auto rect = windows->window_rect(*foreground);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, (wendloft::platform::DesktopRect{40, 50, 440, 350}));
  // DWM's frame bounds, where the system has them, lie within the window's rectangle.
  if (const auto frame = windows->extended_frame_bounds(*foreground)) {
    EXPECT_GE(frame->left, rect->left);
    EXPECT_LE(frame->right, rect->right);
  } else {
    EXPECT_FALSE(frame.error().message.empty());
  }
}

TEST(WindowsForegroundWindow, CutsALongTitleToTheBufferAndTellsAMinimisedWindow) {
  TestWindow window(L"abcdefghij", kPlacement);
  auto windows = wendloft::platform::create_window_system();
  const auto handle = to_handle(window.handle());

  EXPECT_EQ(windows->window_text(handle, 5), std::u16string(u"abcd"));
  ShowWindow(window.handle(), SW_MINIMIZE);
  ASSERT_TRUE(TestWindow::pump_until([&] { return IsIconic(window.handle()) != FALSE; }));
  EXPECT_TRUE(windows->is_iconic(handle));
}

TEST(WindowsForegroundWindow, AWindowThatIsGoneGivesErrorsAndNoProcess) {
  HWND gone = nullptr;
  {
    TestWindow window(L"short-lived", kPlacement);
    gone = window.handle();
  }
  auto windows = wendloft::platform::create_window_system();
  EXPECT_FALSE(windows->window_text(to_handle(gone), 512));
  EXPECT_FALSE(windows->window_rect(to_handle(gone)));
  EXPECT_EQ(windows->window_process_id(to_handle(gone)), std::nullopt);
}

TEST(WindowsTopLevelWindows, FindsEveryWindowWithExactlyTheTitleAndItsProcess) {
  const std::wstring title = own_title(L"Wendloft \u00E9");
  TestWindow first(title, kPlacement);
  TestWindow second(title, kPlacement);
  TestWindow other(title + L" ", kPlacement);
  auto windows = wendloft::platform::open_top_level_windows();

  const auto found = windows->find_titled("Wendloft \xC3\xA9 " + std::to_string(GetCurrentProcessId()));
  ASSERT_EQ(found.size(), 2u);
  for (const auto& window : found) {
    EXPECT_TRUE(window.handle == to_handle(first.handle()) || window.handle == to_handle(second.handle()));
    EXPECT_EQ(window.process_id, GetCurrentProcessId());
  }
  EXPECT_TRUE(windows->find_titled("No such window title").empty());
}

TEST(WindowsTopLevelWindows, RestoresAMinimisedWindowAndPostsItAClose) {
  TestWindow window(own_title(L"Wendloft raise test"), kPlacement);
  ShowWindow(window.handle(), SW_MINIMIZE);
  ASSERT_TRUE(TestWindow::pump_until([&] { return IsIconic(window.handle()) != FALSE; }));
  auto windows = wendloft::platform::open_top_level_windows();

  windows->restore_and_raise(to_handle(window.handle()));
  EXPECT_TRUE(TestWindow::pump_until([&] { return IsIconic(window.handle()) == FALSE; }));
  // Brought to the front (asked again while windows of parallel tests come and go).
  EXPECT_TRUE(TestWindow::pump_until([&] {
    windows->restore_and_raise(to_handle(window.handle()));
    return GetForegroundWindow() == window.handle();
  }));

  windows->post_close(to_handle(window.handle()));
  EXPECT_TRUE(TestWindow::pump_until([&] { return window.close_requests() == 1; }));
  EXPECT_TRUE(IsWindow(window.handle()));  // a close is a request: the window decides
}

}  // namespace
