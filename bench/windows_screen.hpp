#pragma once
// The Windows desktop for the benchmarks that scan it, as they draw on an Xvfb
// screen on Linux: a picture over the whole primary display (a borderless topmost
// window) and titled windows in front of it. The windows live on a thread of
// their own that keeps answering messages, so the desktop never takes them for
// hung while the benchmark runs. The process is made per-monitor DPI aware first,
// as the agent is, so that the picture and the captures are in real pixels.
#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dpi_awareness.hpp"
#include "platform/windows/windows_bitmap.hpp"
#include "support/fake_display_capture.hpp"

namespace wendloft::bench {

class WindowsScreen {
 public:
  WindowsScreen() {
    platform::make_per_monitor_dpi_aware();
    width_ = ::GetSystemMetrics(SM_CXSCREEN);
    height_ = ::GetSystemMetrics(SM_CYSCREEN);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    std::promise<HWND> created;
    auto picture = created.get_future();
    thread_ = std::thread([this, &created] { run(created); });
    picture_ = picture.get();
    if (!picture_) {
      thread_.join();
      throw std::runtime_error("the picture window could not be made");
    }
  }
  ~WindowsScreen() {
    ::PostMessageW(picture_, kQuit, 0, 0);
    thread_.join();
  }
  WindowsScreen(const WindowsScreen&) = delete;
  WindowsScreen& operator=(const WindowsScreen&) = delete;

  // Draws a B, G, R, A image at (x, y) of the primary display (cut at its right and
  // bottom edges) and waits until the desktop has composed it.
  void put_image(const test::FakeImage& image, int x, int y) {
    if (x < 0 || y < 0) throw std::invalid_argument("put_image: the image starts off the display");
    {
      std::lock_guard lock(pixels_mutex_);
      const int columns = std::min(static_cast<int>(image.width), width_ - x);
      for (int row = 0; row < static_cast<int>(image.height) && y + row < height_; ++row) {
        if (columns <= 0) break;
        std::memcpy(&pixels_[(static_cast<std::size_t>(y + row) * width_ + x) * 4],
                    &image.bgra[static_cast<std::size_t>(row) * image.width * 4], static_cast<std::size_t>(columns) * 4);
      }
    }
    repaint();
  }

  // Fills a rectangle of the picture with 0xRRGGBB and waits until the desktop has composed it.
  void fill(int x, int y, int width, int height, std::uint32_t rgb) {
    {
      std::lock_guard lock(pixels_mutex_);
      for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + width, width_); ++column) {
          std::uint8_t* pixel = &pixels_[(static_cast<std::size_t>(row) * width_ + column) * 4];
          pixel[0] = static_cast<std::uint8_t>(rgb);
          pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
          pixel[2] = static_cast<std::uint8_t>(rgb >> 16);
          pixel[3] = 255;
        }
      }
    }
    repaint();
  }

  // A window titled `title` at (x, y) in front of the picture, made the foreground window.
  void show_foreground_window(int x, int y, int width, int height, const std::wstring& title) {
    const WindowPlacement placement{x, y, width, height, title};
    ::SendMessageW(picture_, kShowWindow, 0, reinterpret_cast<LPARAM>(&placement));
    ::DwmFlush();
  }

 private:
  struct WindowPlacement {
    int x, y, width, height;
    std::wstring title;
  };
  static constexpr UINT kRepaint = WM_APP + 1;
  static constexpr UINT kShowWindow = WM_APP + 2;
  static constexpr UINT kQuit = WM_APP + 3;
  static constexpr const wchar_t* kClassName = L"WendloftBenchScreen";

  void repaint() {
    ::SendMessageW(picture_, kRepaint, 0, 0);
    ::DwmFlush();  // fails when nothing composes the desktop; the window is painted anyway
  }

  // The windows' thread: makes the picture, then answers messages until told to quit.
  void run(std::promise<HWND>& created) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &WindowsScreen::procedure;
    window_class.hInstance = instance;
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kClassName;
    ::RegisterClassW(&window_class);
    const HWND picture = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_VISIBLE, 0,
                                           0, width_, height_, nullptr, nullptr, instance, this);
    created.set_value(picture);
    if (!picture) return;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
      if (message.message == kQuit) break;
    }
    for (HWND window : windows_) ::DestroyWindow(window);
    ::DestroyWindow(picture);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Only the picture window carries the screen; titled windows draw as plain ones.
    auto* self = reinterpret_cast<WindowsScreen*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // the picture covers it all
      case WM_PAINT:
        self->paint(window);
        return 0;
      case kRepaint:
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
      case kShowWindow:
        self->show(*reinterpret_cast<const WindowPlacement*>(lparam));
        return 0;
      default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
  }

  void paint(HWND window) {
    PAINTSTRUCT painting;
    const HDC dc = ::BeginPaint(window, &painting);
    const BITMAPINFO info = platform::top_down_bgra_bitmap_info(width_, height_);
    {
      std::lock_guard lock(pixels_mutex_);
      ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                          static_cast<UINT>(height_), pixels_.data(), &info, DIB_RGB_COLORS);
    }
    ::EndPaint(window, &painting);
  }

  void show(const WindowPlacement& placement) {
    const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, kClassName, placement.title.c_str(), WS_OVERLAPPEDWINDOW,
                                          placement.x, placement.y, placement.width, placement.height, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    windows_.push_back(window);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    ::UpdateWindow(window);
  }

  int width_ = 0;  // of the primary display, in real pixels
  int height_ = 0;
  std::mutex pixels_mutex_;
  std::vector<std::uint8_t> pixels_;  // B, G, R, A of the whole display, top row first
  std::vector<HWND> windows_;         // the titled ones, touched only by the windows' thread
  HWND picture_ = nullptr;
  std::thread thread_;
};

}  // namespace wendloft::bench
