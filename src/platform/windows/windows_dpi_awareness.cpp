#include "platform/dpi_awareness.hpp"

#include <windows.h>

namespace wendloft::platform {

void make_per_monitor_dpi_aware() {
  // Looked up at run time: user32 has it from Windows 10 1703 on.
  using SetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const HMODULE user32 = ::LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (user32 == nullptr) return;
  const auto set_awareness =
      reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(::GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set_awareness != nullptr) (void)set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

}  // namespace wendloft::platform
