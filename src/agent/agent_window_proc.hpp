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
#include "platform/session_events.hpp"
#include "platform/tray.hpp"

namespace wendloft {

// The quit question's answer (the message box's return value, posted).
inline constexpr std::uint32_t WM_QUESTION_ANSWER = platform::WM_APP + 6;
inline constexpr std::uint32_t QUIT_DEADLINE_TIMER = 1;
inline constexpr std::chrono::milliseconds QUIT_DEADLINE{20'000};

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

  // The window's first acts once it exists: the tray icon, then the settings
  // window when the user has yet to sign in or to finish onboarding.
  void start(AgentContext& agent);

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
