#pragma once
// The agent window's procedure: the tray icon with its menu and balloons, the
// power and session flags that pause the scanner, and the quit flow. Runs on
// the window thread only; other threads reach it by posted messages.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <string>

#include "agent/agent_context.hpp"
#include "platform/message_window.hpp"
#include "platform/tray.hpp"

namespace wendloft {

// The quit question's answer (the message box's return value, posted).
inline constexpr std::uint32_t WM_QUESTION_ANSWER = platform::WM_APP + 6;
inline constexpr std::uint32_t QUIT_DEADLINE_TIMER = 1;
inline constexpr std::chrono::milliseconds QUIT_DEADLINE{20'000};

// Power events (WM_POWERBROADCAST wParam) and the display-state setting.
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

// Session events (WM_WTSSESSION_CHANGE wParam).
inline constexpr std::uintptr_t WTS_CONSOLE_CONNECT = 0x1;
inline constexpr std::uintptr_t WTS_CONSOLE_DISCONNECT = 0x2;
inline constexpr std::uintptr_t WTS_REMOTE_CONNECT = 0x3;
inline constexpr std::uintptr_t WTS_REMOTE_DISCONNECT = 0x4;
inline constexpr std::uintptr_t WTS_SESSION_LOGON = 0x5;
inline constexpr std::uintptr_t WTS_SESSION_LOCK = 0x7;
inline constexpr std::uintptr_t WTS_SESSION_UNLOCK = 0x8;

// What the procedure reaches beyond the context; tests fake it.
class AgentWindowHost {
 public:
  virtual ~AgentWindowHost() = default;
  virtual platform::MessageWindow& window() = 0;
  virtual platform::Tray& tray() = 0;
  virtual void open_settings_window() = 0;
  // Starts the settings process on its reports page, not waiting for it.
  virtual std::expected<void, std::string> start_reports_window() = 0;
  // Starts the detached quit thread; false when no thread can be started.
  virtual bool start_quit_thread() = 0;
};

class AgentWindowProc {
 public:
  AgentWindowProc(AgentWindowHost& host, std::uint32_t taskbar_created)
      : host_(host), taskbar_created_(taskbar_created) {}

  // agent_window_proc on the published context.
  std::intptr_t operator()(const platform::WindowMessage& message);
  std::intptr_t handle(AgentContext& agent, const platform::WindowMessage& message);

  // Counts a reports request, then opens the settings window on the reports page.
  void open_reports_window();

  bool asking() const { return asking_; }

 private:
  void tray_event(AgentContext& agent, std::uint32_t event);
  void power_flags(AgentContext& agent, const platform::WindowMessage& message);
  void session_flags(AgentContext& agent, std::uintptr_t event);
  void status_changed(AgentContext& agent);
  void add_tray_icon(AgentContext& agent);
  void content_warning(bool test);
  void review_notice();
  void tray_quit(AgentContext& agent);
  void question_answered(std::uintptr_t answer);
  void end_agent();

  AgentWindowHost& host_;
  std::uint32_t taskbar_created_;
  bool asking_ = false;  // the quit question is open
};

}  // namespace wendloft
