#include "agent/tray_status.hpp"

#include <algorithm>

#include "agent/agent_context.hpp"
#include "core/icon/app_icon.hpp"

namespace wendloft {

namespace {

constexpr std::string_view STATUS_PREFIX = "Wendloft: ";
constexpr std::size_t TOOLTIP_UNITS = 127;

// The longest prefix of UTF-8 `text` that fits in `units` UTF-16 units, never
// cutting a character.
std::string cut_to_utf16_units(const std::string& text, std::size_t units) {
  std::size_t used = 0, at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t needed = length == 4 ? 2 : 1;
    if (used + needed > units) break;
    used += needed;
    at += length;
  }
  return text.substr(0, std::min(at, text.size()));
}

}  // namespace

TrayStatus tray_status(AgentContext& agent) {
  if (!is_signed_in(agent.session)) return {ICON_GREY, "Wendloft: not signed in"};
  const char* reason = agent.asleep ? "asleep"
                       : agent.locked ? "locked"
                       : agent.disconnected ? "disconnected"
                       : agent.display_off ? "display off"
                                           : nullptr;
  if (reason != nullptr) return {ICON_AMBER, std::string("Wendloft: paused while ") + reason};
  if (agent.capturing) return {ICON_AMBER, "Wendloft: monitoring on"};
  return {ICON_CORAL, "Wendloft: can't see the screen"};
}

platform::IconPixmap tray_pixmap(std::uint32_t size, const std::vector<std::uint8_t>& rgba) {
  platform::IconPixmap pixmap{size, std::vector<std::uint8_t>(rgba.size())};
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    pixmap.argb[i] = rgba[i + 3];
    pixmap.argb[i + 1] = rgba[i];
    pixmap.argb[i + 2] = rgba[i + 1];
    pixmap.argb[i + 3] = rgba[i + 2];
  }
  return pixmap;
}

platform::TrayIconRecord build_tray_icon(AgentContext& agent, std::uint32_t system_icon_size) {
  const TrayStatus status = tray_status(agent);
  const std::uint32_t size = std::max<std::uint32_t>(system_icon_size, 16);
  return {tray_pixmap(size, draw_app_icon(size, status.colour)), cut_to_utf16_units(status.text, TOOLTIP_UNITS),
          tray_menu_items(status)};
}

std::vector<platform::TrayMenuItem> tray_menu_items(const TrayStatus& status) {
  std::string first = status.text;
  if (first.starts_with(STATUS_PREFIX)) first.erase(0, STATUS_PREFIX.size());
  return {
      {.label = first, .command = 0, .greyed = true},
      {},
      {.label = "Open Wendloft", .command = ID_OPEN_SETTINGS, .is_default = true},
      {.label = "Quit Wendloft", .command = ID_QUIT},
  };
}

}  // namespace wendloft
