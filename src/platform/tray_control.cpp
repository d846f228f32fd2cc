// The control FIFO's lines as the messages the shell would have sent.
#include <charconv>

#include "platform/tray.hpp"

namespace wendloft::platform {

std::optional<WindowMessage> tray_control_message(std::string_view line, const TrayMessages& messages) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto tray_event = [&](std::uint32_t event) { return WindowMessage{messages.callback, 0, event}; };
  if (line == "select") return tray_event(NIN_SELECT);
  if (line == "keyselect") return tray_event(NIN_KEYSELECT);
  if (line == "contextmenu") return tray_event(WM_CONTEXTMENU);
  if (line == "balloon-click") return tray_event(NIN_BALLOONUSERCLICK);
  if (line == "answer ok") return WindowMessage{messages.answer, IDOK, 0};
  if (line == "answer cancel") return WindowMessage{messages.answer, IDCANCEL, 0};
  if (line == "shell-restart") return WindowMessage{messages.taskbar_created, 0, 0};
  constexpr std::string_view command = "command ";
  if (line.starts_with(command)) {
    const std::string_view digits = line.substr(command.size());
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && id <= 0xFFFF)
      return WindowMessage{WM_COMMAND, id, 0};
  }
  return std::nullopt;
}

}  // namespace wendloft::platform
