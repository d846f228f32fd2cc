#pragma once
// What the tray shows: the status line with its colour, and the icon record
// drawn from it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tray.hpp"

namespace wendloft {

class AgentContext;

struct TrayStatus {
  std::uint32_t colour = 0;  // 0xBBGGRR, as draw_app_icon takes it
  std::string text;          // the tooltip and the menu's first line
};

// The first that holds: not signed in; paused (asleep, locked, disconnected,
// display off, in that order); capturing; can't see the screen.
TrayStatus tray_status(AgentContext& agent);

// The icon at `system_icon_size` (at least 16) in the status colour as ARGB32,
// with the status text as tooltip (at most 127 UTF-16 units).
platform::TrayIconRecord build_tray_icon(AgentContext& agent, std::uint32_t system_icon_size);

// RGBA pixels (draw_app_icon) as the tray's ARGB32 pixmap.
platform::IconPixmap tray_pixmap(std::uint32_t size, const std::vector<std::uint8_t>& rgba);

// The menu: the status without "Wendloft: " (greyed), a separator, "Open
// Wendloft" (the default), "Quit Wendloft".
std::vector<platform::TrayMenuItem> tray_menu_items(const TrayStatus& status);

inline constexpr std::uint32_t ID_OPEN_SETTINGS = 1;
inline constexpr std::uint32_t ID_QUIT = 2;

}  // namespace wendloft
