#pragma once
// The agent's notification-area icon (Shell_NotifyIconW), its popup menu, its
// balloons and the quit question (a message box that here never blocks: the
// answer comes back as a posted message). What the user does arrives as
// messages on the agent window, as the shell would send them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_window.hpp"

namespace wendloft::platform {

// Tray events in the low word of the callback's lParam (NOTIFYICON_VERSION_4).
inline constexpr std::uint32_t NIN_SELECT = WM_USER + 0;
inline constexpr std::uint32_t NIN_KEYSELECT = WM_USER + 1;
inline constexpr std::uint32_t NIN_BALLOONUSERCLICK = WM_USER + 5;
// Answers to the question, in wParam of its answer message.
inline constexpr std::uintptr_t IDOK = 1;
inline constexpr std::uintptr_t IDCANCEL = 2;

// Square ARGB32 pixels, each as the bytes A, R, G, B (network byte order).
struct IconPixmap {
  std::uint32_t size = 0;
  std::vector<std::uint8_t> argb;
};

enum class BalloonKind { info, warning };

struct TrayMenuItem {
  std::string label;  // empty for a separator
  std::uint32_t command = 0;  // sent as WM_COMMAND; 0 for none
  bool greyed = false;
  bool is_default = false;
};

struct TrayIconRecord {
  std::optional<IconPixmap> icon;  // none when it could not be made
  std::string tooltip;
  // The menu as it stands now, for desktops that show an item's menu themselves.
  std::vector<TrayMenuItem> menu;
};

// The messages the tray posts to the agent window.
struct TrayMessages {
  std::uint32_t callback = 0;         // lParam: NIN_SELECT, NIN_KEYSELECT, WM_CONTEXTMENU, NIN_BALLOONUSERCLICK
  std::uint32_t answer = 0;           // wParam: IDOK or IDCANCEL
  std::uint32_t taskbar_created = 0;  // the shell (re)started: the icon must be added again
};

class Tray {
 public:
  virtual ~Tray() = default;
  // The system's small-icon width in pixels.
  virtual std::uint32_t icon_size() = 0;
  // NIM_ADD (with NIM_SETVERSION 4), NIM_MODIFY, NIM_DELETE; false when the shell refused.
  virtual bool add(const TrayIconRecord& record) = 0;
  virtual bool modify(const TrayIconRecord& record) = 0;
  virtual bool remove() = 0;
  // Shows a balloon in place of the last one; false when it could not be shown.
  virtual bool show_balloon(std::string_view title, std::string_view text, BalloonKind kind) = 0;
  // The popup menu; a chosen item comes back as WM_COMMAND with its command.
  virtual void show_menu(const std::vector<TrayMenuItem>& items) = 0;
  // The OK/Cancel question; its answer comes back as the answer message (a
  // closed question counts as Cancel). One question at a time.
  virtual void ask(std::string_view text, std::string_view caption) = 0;
  // Takes the open question away; no answer comes for it.
  virtual void close_question() = 0;
};

// The tray of this session: the desktop's notifier and notification services
// when the session bus offers them, else one that only logs through `log`.
// Either way the control FIFO "wendloft-tray-{session}" in the runtime folder
// takes scripted actions (see tray_control_message). Window thread only.
std::unique_ptr<Tray> open_tray(MessageWindow& window, const TrayMessages& messages, std::uint32_t session,
                                std::function<void(std::string)> log);

// The message that one line of the control FIFO stands for: "select",
// "keyselect", "contextmenu", "balloon-click", "command {id}", "answer ok",
// "answer cancel", "shell-restart"; nothing for any other line.
std::optional<WindowMessage> tray_control_message(std::string_view line, const TrayMessages& messages);

}  // namespace wendloft::platform
