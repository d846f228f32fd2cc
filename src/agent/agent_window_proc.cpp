#include "agent/agent_window_proc.hpp"

#include "agent/agent_startup.hpp"
#include "agent/tray_status.hpp"
#include "core/log/log.hpp"
#include "core/panic.hpp"

namespace wendloft {

namespace {

using namespace platform;
using platform::WindowMessage;

constexpr std::uint32_t message_of(AgentMessage message) { return static_cast<std::uint32_t>(message); }

const char* text_of(bool value) { return value ? "true" : "false"; }

}  // namespace

std::intptr_t AgentWindowProc::operator()(const WindowMessage& message) { return handle(AGENT.expect(), message); }

std::intptr_t AgentWindowProc::handle(AgentContext& agent, const WindowMessage& message) {
  switch (message.message) {
    case platform::WM_DESTROY:
      host_.tray().remove();
      host_.window().post_quit();
      return 0;
    case platform::WM_DISPLAYCHANGE:
      agent.recheck = true;
      agent.wake_event->set();
      return 0;
    case platform::WM_COMMAND:
      if ((message.wparam & 0xFFFF) == ID_OPEN_SETTINGS) host_.open_settings_window();
      if ((message.wparam & 0xFFFF) == ID_QUIT) tray_quit(agent);
      return 0;
    case platform::WM_TIMER:
      if (message.wparam != QUIT_DEADLINE_TIMER) return 0;
      log_line("quit-deadline");
      end_agent();
      return 0;
    case platform::WM_POWERBROADCAST:
      power_flags(agent, message);
      status_changed(agent);
      return 1;
    case platform::WM_QUERYENDSESSION:
      return 1;  // log-off and shut-down are always allowed, and no notice is sent
    case platform::WM_WTSSESSION_CHANGE:
      session_flags(agent, message.wparam);
      status_changed(agent);
      return 0;
    case message_of(AgentMessage::tray_callback):
      tray_event(agent, static_cast<std::uint32_t>(message.lparam & 0xFFFF));
      return 0;
    case message_of(AgentMessage::status_changed):
      host_.tray().modify(build_tray_icon(agent, host_.tray().icon_size()));
      return 0;
    case message_of(AgentMessage::quit_agent):
      if (asking_) host_.tray().close_question();
      asking_ = false;
      end_agent();
      return 0;
    case message_of(AgentMessage::content_warning):
      content_warning(message.wparam == 1);
      return 0;
    case message_of(AgentMessage::review_notice):
      review_notice();
      return 0;
    case WM_QUESTION_ANSWER:
      question_answered(message.wparam);
      return 0;
    default:
      if (message.message == taskbar_created_) add_tray_icon(agent);
      return 0;
  }
}

void AgentWindowProc::tray_event(AgentContext& agent, std::uint32_t event) {
  switch (event) {
    case platform::NIN_SELECT:
    case platform::NIN_KEYSELECT:
      host_.open_settings_window();
      return;
    case platform::WM_CONTEXTMENU:
      host_.tray().show_menu(tray_menu_items(tray_status(agent)));
      return;
    case platform::NIN_BALLOONUSERCLICK:
      if (review_balloon_shown.exchange(false)) open_reports_window();
      return;
    default:
      return;
  }
}

void AgentWindowProc::power_flags(AgentContext& agent, const WindowMessage& message) {
  switch (message.wparam) {
    case PBT_APMSUSPEND:
      agent.asleep = true;
      return;
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMEAUTOMATIC:
      agent.asleep = false;
      agent.recheck = true;
      return;
    case PBT_POWERSETTINGCHANGE: {
      const auto* setting = reinterpret_cast<const PowerBroadcastSetting*>(message.lparam);
      // A dimmed display (2) counts as on.
      if (setting != nullptr && setting->setting == GUID_CONSOLE_DISPLAY_STATE && setting->data_length >= 1)
        agent.display_off = setting->data[0] == 0;
      return;
    }
    default:
      return;
  }
}

void AgentWindowProc::session_flags(AgentContext& agent, std::uintptr_t event) {
  switch (event) {
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT:
      agent.disconnected = false;
      return;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT:
      agent.disconnected = true;
      return;
    case WTS_SESSION_LOGON:
    case WTS_SESSION_UNLOCK:
      agent.locked = false;
      return;
    case WTS_SESSION_LOCK:
      agent.locked = true;
      return;
    default:
      return;
  }
}

void AgentWindowProc::status_changed(AgentContext& agent) {
  agent.wake_event->set();
  host_.window().post({message_of(AgentMessage::status_changed), 0, 0});
}

void AgentWindowProc::add_tray_icon(AgentContext& agent) {
  host_.tray().add(build_tray_icon(agent, host_.tray().icon_size()));
}

void AgentWindowProc::start(AgentContext& agent) {
  add_tray_icon(agent);
  if (settings_window_needed(agent)) host_.open_settings_window();
}

void AgentWindowProc::open_reports_window() {
  reports_ask.fetch_add(1);
  if (auto started = host_.start_reports_window(); !started)
    log_line_owned("settings-spawn-failed " + log_text(started.error()));
}

void AgentWindowProc::content_warning(bool test) {
  const bool shown = host_.tray().show_balloon("Get this content off your screen",
                                               test ? "Test mode" : "Your partners have been alerted.",
                                               platform::BalloonKind::warning);
  review_balloon_shown = false;
  log_line_owned(std::string("content-warning-posted test=") + text_of(test) + " ok=" + text_of(shown));
}

void AgentWindowProc::review_notice() {
  const bool shown = host_.tray().show_balloon("Wendloft saw something concerning", "It will be in your next report.",
                                               platform::BalloonKind::info);
  review_balloon_shown = shown;
  log_line_owned(std::string("review-notice-posted ok=") + text_of(shown));
}

void AgentWindowProc::tray_quit(AgentContext& agent) {
  if (agent_quitting.exchange(true)) return;  // a quit is under way, or its question is open
  if (!is_signed_in(agent.session)) {
    end_agent();
    return;
  }
  asking_ = true;
  host_.tray().ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
}

void AgentWindowProc::question_answered(std::uintptr_t answer) {
  if (!asking_) return;  // no question is open
  asking_ = false;
  if (answer != platform::IDOK) {
    // A quit requested meanwhile stands: the flag is never cleared once asked for.
    if (!agent_quit_requested) agent_quitting = false;
    return;
  }
  if (!host_.start_quit_thread()) panic("failed to spawn thread");
  host_.window().set_timer(QUIT_DEADLINE_TIMER, QUIT_DEADLINE);
}

void AgentWindowProc::end_agent() {
  log_line("agent-quit");
  host_.window().destroy();
}

}  // namespace wendloft
