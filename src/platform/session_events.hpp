#pragma once
// The session's power, lock and display notifications, delivered to the agent
// window as Windows sends them: WM_POWERBROADCAST (suspend and resume),
// WM_WTSSESSION_CHANGE (lock, unlock, connect, disconnect) and WM_DISPLAYCHANGE.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/message_window.hpp"

namespace wendloft::platform {

// WM_POWERBROADCAST wParam.
inline constexpr std::uintptr_t PBT_APMSUSPEND = 0x4;
inline constexpr std::uintptr_t PBT_APMRESUMESUSPEND = 0x7;
inline constexpr std::uintptr_t PBT_APMRESUMEAUTOMATIC = 0x12;
inline constexpr std::uintptr_t PBT_POWERSETTINGCHANGE = 0x8013;
using SettingGuid = std::array<std::uint8_t, 16>;
// {6FE69556-704A-47A0-8F24-C28D936FDA47}, in the GUID's memory order.
inline constexpr SettingGuid GUID_CONSOLE_DISPLAY_STATE{0x56, 0x95, 0xE6, 0x6F, 0x4A, 0x70, 0xA0, 0x47,
                                                        0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47};
// What lParam of PBT_POWERSETTINGCHANGE points at (POWERBROADCAST_SETTING).
struct PowerBroadcastSetting {
  SettingGuid setting{};
  std::uint32_t data_length = 0;
  std::uint8_t data[1]{};
};

// WM_WTSSESSION_CHANGE wParam.
inline constexpr std::uintptr_t WTS_CONSOLE_CONNECT = 0x1;
inline constexpr std::uintptr_t WTS_CONSOLE_DISCONNECT = 0x2;
inline constexpr std::uintptr_t WTS_REMOTE_CONNECT = 0x3;
inline constexpr std::uintptr_t WTS_REMOTE_DISCONNECT = 0x4;
inline constexpr std::uintptr_t WTS_SESSION_LOGON = 0x5;
inline constexpr std::uintptr_t WTS_SESSION_LOCK = 0x7;
inline constexpr std::uintptr_t WTS_SESSION_UNLOCK = 0x8;

class SessionEvents {
 public:
  virtual ~SessionEvents() = default;
};

// Registers `window` for this session's notifications (on Linux: logind on the
// system bus when there is one, never started; RandR screen changes on the X
// display). Whatever is missing is silently left out. Window thread only.
std::unique_ptr<SessionEvents> register_session_events(MessageWindow& window);

}  // namespace wendloft::platform
