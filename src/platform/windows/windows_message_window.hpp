#pragma once
// The Win32 side of the agent window, for this folder's other backends (tray,
// session notifications), which register the window with the shell.
// The platform headers name Windows' message constants themselves, so they
// come before <windows.h>, whose macros of those names would break them.
#include "platform/message_window.hpp"

#include <windows.h>

namespace wendloft::platform::win32 {

// The window's handle; null once it is destroyed or when `window` is not a
// Win32 message window.
HWND native_window(MessageWindow& window);

}  // namespace wendloft::platform::win32
