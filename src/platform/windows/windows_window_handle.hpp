#pragma once
// Window handles as the platform layer carries them (a number) and as Win32
// takes them (HWND).
#include <windows.h>

#include <cstdint>

#include "platform/foreground_window.hpp"

namespace wendloft::platform::win32 {

inline HWND to_hwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
inline WindowHandle to_handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window)); }

// The id of the process that made the window; none when the window is gone.
inline std::optional<std::uint32_t> window_process(HWND window) {
  DWORD process_id = 0;
  if (GetWindowThreadProcessId(window, &process_id) == 0 || process_id == 0) return std::nullopt;
  return process_id;
}

}  // namespace wendloft::platform::win32
