#pragma once
// A plain top-level window a test makes on the desktop, to be found, raised,
// minimised and closed by the window backends; it counts the WM_CLOSE messages
// it is sent and is destroyed with the test.
#include <windows.h>

#include <chrono>
#include <string>

namespace wendloft::testing {

class TestWindow {
 public:
  TestWindow(const std::wstring& title, RECT placement) {
    static const ATOM registered [[maybe_unused]] = register_class();
    window_ = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              placement.left, placement.top, placement.right - placement.left,
                              placement.bottom - placement.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    pump();
  }
  ~TestWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle() const { return window_; }
  int close_requests() const { return close_requests_; }

  // Handles the messages waiting for this thread's windows.
  static void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Pumps until `done` holds or the time is up; whether it held.
  template <typename Condition>
  static bool pump_until(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      pump();
    }
    return true;
  }

 private:
  static constexpr const wchar_t* kClassName = L"WendloftTestWindow";

  static ATOM register_class() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = kClassName;
    return RegisterClassExW(&description);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CLOSE && self != nullptr) {
      ++self->close_requests_;  // the window stays until the test ends
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  int close_requests_ = 0;
};

}  // namespace wendloft::testing
