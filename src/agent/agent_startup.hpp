#pragma once
// The agent role: the only agent of the session, registered for log-on and for
// the "wendloft" links, its files loaded into the one AgentContext, its worker
// threads started; it runs until the session asks it to stop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/agent_context.hpp"
#include "core/roles/instance_locks.hpp"
#include "platform/data_protection.hpp"
#include "platform/http.hpp"
#include "platform/registry.hpp"
#include "platform/scan_timer.hpp"
#include "platform/user_registry.hpp"

namespace wendloft {

inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view SCHEME_KEY = "Software\\Classes\\wendloft";

// The agent role; the process's exit code (0, or 1 when no single-instance lock can be had).
int run_agent();

// Moves an old "Tessarn" data folder, with its logs, to "Wendloft" when only
// the old one exists. A failed move is silent: the old folder stays in use.
void migrate_data_folder();

// Writes `data` as a string value under HKEY_CURRENT_USER\`key_path` (the
// key's default value when `value_name` is absent); true on success.
bool write_hkcu_string(platform::UserRegistry& registry, std::string_view key_path,
                       std::optional<std::string_view> value_name, std::string_view data);

// The Run value "Wendloft" (the old "Tessarn" deleted first); failures ignored.
// Nothing is touched when the program path is unknown (empty).
void register_start_at_logon(platform::UserRegistry& registry, std::string_view exe_path);

// The "wendloft" URL scheme's four values, each only after the earlier ones
// were written; true when all were. An unknown (empty) program path writes none.
bool register_url_scheme(platform::UserRegistry& registry, std::string_view exe_path);

// The first 16 bytes of SHA-256("tessarn:{machine guid}:{user sid}") as 32
// lower-case hex digits; an unreadable guid leaves nothing between the colons.
std::string derive_install_id(platform::Registry& machine, std::string_view user_sid);

// What the context is built from.
struct AgentSources {
  platform::DataProtection& protection;
  platform::Registry& machine_registry;
  std::string user_sid;
  std::shared_ptr<platform::WakeEvent> wake_event;
  std::unique_ptr<platform::HttpTransport> http;
};

struct LoadedAgent {
  std::unique_ptr<AgentContext> context;
  NudgeReceiver nudges;  // the sync thread's end of the channel
};

// Loads "state.json", the sealed token (only when the state names a server)
// and "queue.json" into a new context with its install id and OS label.
LoadedAgent load_agent(AgentSources sources);

// Not signed in, or signed in without finished onboarding.
bool settings_window_needed(AgentContext& agent);

// The end of the agent at a stop signal, short of ending the process: marks
// the agent quitting, waits for a save under way by taking the state and queue
// locks in turn, writes again whichever of "state.json" and "queue.json" its
// last save failed, logs "agent-quit signal={name}".
void stop_agent(AgentContext& agent, std::string_view signal_name);

}  // namespace wendloft
