#pragma once
// The window thread of the agent: the hidden agent window with its tray icon,
// the session, power and display notifications, and the loop that runs until
// the window is destroyed.
#include <functional>
#include <string_view>

#include "agent/agent_context.hpp"

namespace wendloft {

// Creates the window, publishes it in `agent.hwnd`, registers for the session's
// notifications, adds the tray icon, opens the settings window when the user
// has yet to sign in or onboard, and runs the loop; returns once the window
// is destroyed. A stop signal calls `on_stop` with its name on this thread.
void run_agent_window(AgentContext& agent, std::function<void(std::string_view)> on_stop);

// The quit thread's body: the screen-off notice and a last round, then the
// quitting flag and WM_QUIT_AGENT.
void quit_thread();

// Starts the settings process without waiting for it; a failed start is
// logged as "settings-spawn-failed {reason}".
void open_settings_window();

}  // namespace wendloft
