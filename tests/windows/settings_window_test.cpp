// The settings window's Windows backend: the Win32 window with its scaled
// sizes and icon, the loop and its close requests, the message box, and the
// web view's "runtime missing" path (Wine has no WebView2 loader).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/settings_window.hpp"

namespace {

namespace platform = wendloft::platform;

// Other test processes share the desktop: this process's windows carry its id.
const std::string kTitle = "Wendloft settings test " + std::to_string(GetCurrentProcessId());
const std::wstring kCaption = L"Wendloft caption \u00E9 " + std::to_wstring(GetCurrentProcessId());

platform::WindowSpec window_spec() {
  platform::WindowSpec spec{kTitle, 560, 780, 420, 520, 16, {}};
  spec.icon_rgba.assign(16 * 16 * 4, 0);
  for (std::size_t i = 0; i < spec.icon_rgba.size(); i += 4) {
    spec.icon_rgba[i] = 0xE8;
    spec.icon_rgba[i + 1] = 0xA3;
    spec.icon_rgba[i + 2] = 0x3D;
    spec.icon_rgba[i + 3] = 0xFF;
  }
  return spec;
}

HWND find_settings_window() {
  return FindWindowW(L"WendloftSettingsWindow", std::wstring(kTitle.begin(), kTitle.end()).c_str());
}

int scaled(int logical) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return MulDiv(logical, dpi, 96);
}

TEST(WindowsSettingsWindow, TheWindowHasTheScaledInnerAndMinimumSizesAndTheIcon) {
  auto system = platform::open_settings_window_system();
  ASSERT_TRUE(system->create_window(window_spec()));
  HWND window = find_settings_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));

  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, scaled(560));
  EXPECT_EQ(client.bottom - client.top, scaled(780));
  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT minimum{0, 0, scaled(420), scaled(520)};
  AdjustWindowRectEx(&minimum, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, minimum.right - minimum.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, minimum.bottom - minimum.top);
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);

  system->release_window();
  EXPECT_EQ(find_settings_window(), nullptr);
}

TEST(WindowsSettingsWindow, WithoutTheWebView2LoaderThereIsNoWebViewAndTheReasonSaysSo) {
  auto system = platform::open_settings_window_system();
  ASSERT_TRUE(system->create_window(window_spec()));
  platform::WebViewSpec spec;
  spec.data_folder = std::filesystem::temp_directory_path() / "wendloft-webview-test";
  spec.scheme = "tessarn";
  spec.page_address = "http://tessarn.localhost/";
  spec.handlers.scheme_request = [](platform::SchemeRequest, platform::SchemeResponder) { ADD_FAILURE(); };
  spec.handlers.navigation = [](const std::string&) { return true; };
  spec.handlers.new_window = [](const std::string&) {};

  const auto web_view = system->create_web_view(std::move(spec));
  ASSERT_FALSE(web_view);
  EXPECT_NE(web_view.error().find("WebView2Loader.dll"), std::string::npos) << web_view.error();
  system->release_window();
  EXPECT_EQ(find_settings_window(), nullptr);
}

TEST(WindowsSettingsWindow, TheLoopAsksAtEveryCloseRequestAndEndsWithTheCodeGiven) {
  auto system = platform::open_settings_window_system();
  ASSERT_TRUE(system->create_window(window_spec()));
  HWND window = find_settings_window();
  ASSERT_NE(window, nullptr);
  // A close before the loop runs (while the web view starts) is kept for it.
  SendMessageW(window, WM_CLOSE, 0, 0);
  int asked = 0;
  const int code = system->run_loop([&](platform::WindowEvent event) {
    EXPECT_EQ(event, platform::WindowEvent::close_requested);
    if (++asked == 1) {
      EXPECT_TRUE(IsWindow(window));
      PostMessageW(window, WM_CLOSE, 0, 0);
      return platform::LoopStep::wait();
    }
    return platform::LoopStep::exit_with(3);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(asked, 2);
  system->release_window();
}

TEST(WindowsSettingsWindow, TheMessageShowsItsTextUnderItsCaptionUntilOk) {
  std::atomic<bool> pressed{false};
  std::wstring shown;
  std::thread user([&] {
    for (int attempt = 0; attempt < 200 && !pressed; ++attempt) {
      if (HWND box = FindWindowW(L"#32770", kCaption.c_str()); box != nullptr) {
        wchar_t text[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        shown = text;
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        pressed = true;
      } else {
        Sleep(50);
      }
    }
  });
  platform::open_settings_window_system()->show_message("Needs the runtime \xE2\x80\x94 select OK.",
                                                        "Wendloft caption \xC3\xA9 " +
                                                            std::to_string(GetCurrentProcessId()));
  user.join();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(shown, L"Needs the runtime \u2014 select OK.");
}

}  // namespace
