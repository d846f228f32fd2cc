#pragma once
// The agent window as the worker threads see it: a target for posted messages.
// Only the window thread touches the window itself.
#include <cstdint>

namespace wendloft {

// The agent window's private messages (WM_APP + n).
enum class AgentMessage : std::uint32_t {
  tray_callback = 0x8001,    // lParam low word: the tray event
  status_changed = 0x8002,   // sign-in state, capture or pause changed
  quit_agent = 0x8003,       // the quit flow ends the agent
  content_warning = 0x8004,  // wParam 1 for a test alert, 0 otherwise
  review_notice = 0x8005,    // a digest-tier "sexual" event was queued
};

class AgentWindow {
 public:
  virtual ~AgentWindow() = default;
  // Queues the message for the window thread and returns at once; false when it could not be posted.
  virtual bool post(AgentMessage message, std::uintptr_t wparam) = 0;
};

}  // namespace wendloft
