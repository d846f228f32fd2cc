#pragma once
// How the process's windows see the display's scale (SetProcessDpiAwarenessContext).
namespace wendloft::platform {

// Makes the process per-monitor DPI aware, version 2, so that windows and
// captures work in real pixels on every monitor; a refusal is ignored. On
// Linux nothing: X11 windows and captures are always in real pixels.
void make_per_monitor_dpi_aware();

}  // namespace wendloft::platform
