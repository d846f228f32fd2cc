#include "agent/agent_startup.hpp"

#include <filesystem>
#include <system_error>

#include "agent/agent_window_loop.hpp"
#include "agent/local_router.hpp"
#include "agent/process_roles.hpp"
#include "agent/scanner_thread.hpp"
#include "agent/sync_thread.hpp"
#include "core/crypto/digest.hpp"
#include "core/files/data_folder.hpp"
#include "core/http/request.hpp"
#include "core/log/log.hpp"
#include "core/panic.hpp"
#include "core/registry/machine_registry.hpp"
#include "core/token/device_token.hpp"
#include "core/version.hpp"
#include "platform/dpi_awareness.hpp"
#include "platform/instance_lock.hpp"
#include "platform/local_pipe.hpp"
#include "platform/process_priority.hpp"
#include "platform/stop_signals.hpp"
#include "platform/threads.hpp"
#include "update/update_thread.hpp"

namespace wendloft {

namespace {

namespace fs = std::filesystem;

bool entry_exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::string quoted(std::string_view text) {
  std::string result(text.size() + 2, '"');
  text.copy(result.data() + 1, text.size());
  return result;
}

void start_thread(std::string name, platform::ThreadPriority priority, std::move_only_function<void()> body) {
  if (!platform::start_named_thread(std::move(name), priority, std::move(body))) panic("thread");
}

// The worker threads, in this order; each runs for the life of the process.
void start_worker_threads(NudgeReceiver nudges) {
  start_thread("scan", platform::ThreadPriority::background, scanner_thread);
  start_thread("sync", platform::ThreadPriority::background,
               [nudges = std::move(nudges)]() mutable { sync_thread(std::move(nudges)); });
  start_thread("pipe", platform::ThreadPriority::normal, pipe_thread);
  start_thread("update", platform::ThreadPriority::background, update_thread);
}

}  // namespace

void migrate_data_folder() {
  const fs::path base = data_folder_base();
  const fs::path old_folder = base / "Tessarn";
  const fs::path folder = base / "Wendloft";
  std::error_code error;
  if (!fs::is_directory(old_folder, error) || entry_exists(folder)) return;
  fs::rename(old_folder, folder, error);
  if (error) return;
  fs::rename(folder / "tessarn.log", folder / "wendloft.log", error);
  fs::rename(folder / "tessarn.log.1", folder / "wendloft.log.1", error);
  log_line("data folder moved from Tessarn to Wendloft");
}

bool write_hkcu_string(platform::UserRegistry& registry, std::string_view key_path,
                       std::optional<std::string_view> value_name, std::string_view data) {
  return registry.write_string(key_path, value_name, data).has_value();
}

// An unknown program path (empty) registers nothing: a value naming no program
// would replace the installer's working one.
void register_start_at_logon(platform::UserRegistry& registry, std::string_view exe_path) {
  if (exe_path.empty()) return;
  (void)registry.delete_value(RUN_KEY, "Tessarn");
  (void)write_hkcu_string(registry, RUN_KEY, "Wendloft", quoted(exe_path));
}

bool register_url_scheme(platform::UserRegistry& registry, std::string_view exe_path) {
  if (exe_path.empty()) return false;
  const std::string scheme(SCHEME_KEY);
  return write_hkcu_string(registry, scheme, std::nullopt, "URL:Wendloft") &&
         write_hkcu_string(registry, scheme, "URL Protocol", "") &&
         write_hkcu_string(registry, scheme + "\\DefaultIcon", std::nullopt, quoted(exe_path) + ",0") &&
         write_hkcu_string(registry, scheme + "\\shell\\open\\command", std::nullopt,
                           quoted(exe_path) + " " + quoted("%1"));
}

std::string derive_install_id(platform::Registry& machine, std::string_view user_sid) {
  const std::string guid = read_hklm_string(machine, CRYPTOGRAPHY_KEY, "MachineGuid").value_or("");
  const Sha256 digest = sha256_digest("tessarn:" + guid + ":" + std::string(user_sid));
  return hex_lower(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

LoadedAgent load_agent(AgentSources sources) {
  auto [sender, receiver] = make_sync_nudges();
  auto agent = std::make_unique<AgentContext>(sources.protection, std::move(sources.wake_event),
                                              std::move(sources.http), std::move(sender));
  const fs::path folder = data_folder();
  agent->state.value = load_state(folder / STATE_FILE);
  if (agent->state.value.server) agent->token.value = read_device_token(sources.protection);
  agent->queue.value = load_queue(folder / QUEUE_FILE);
  agent->install_id = derive_install_id(sources.machine_registry, sources.user_sid);
  agent->os_label = windows_version_label(sources.machine_registry);
  return {std::move(agent), std::move(receiver)};
}

bool settings_window_needed(AgentContext& agent) {
  if (!is_signed_in(agent.session)) return true;
  std::lock_guard lock(agent.state.mutex);
  return !agent.state.value.onboarding_complete;
}

void stop_agent(AgentContext& agent, std::string_view signal_name) {
  agent_quitting = true;
  {
    std::lock_guard lock(agent.state.mutex);
    if (last_state_save_failed()) save_state(agent.state.value);
  }
  {
    std::lock_guard lock(agent.queue.mutex);
    if (agent.queue.value.last_save_failed) save_queue(agent.queue.value);
  }
  log_line_owned("agent-quit signal=" + std::string(signal_name));
}

int run_agent() {
  // Before any thread starts, so that every thread has the stop signals blocked.
  platform::block_stop_signals();
  auto lock = platform::take_instance_lock(AGENT_LOCK);
  if (!lock) {
    log_line_owned("agent-lock-failed " + log_text(lock.error()));
    return 1;
  }
  if (lock->outcome == platform::InstanceLockOutcome::held_elsewhere) {
    open_settings_window();
    return 0;
  }
  platform::make_per_monitor_dpi_aware();
  migrate_data_folder();
  platform::enter_efficiency_mode();

  const std::string exe = exe_path_text();
  register_start_at_logon(platform::user_registry(), exe);
  register_url_scheme(platform::user_registry(), exe);

  auto wake = platform::create_wake_event();
  if (!wake) panic("event");
  auto http = open_http_session();
  if (!http) panic("WinHTTP");
  LoadedAgent loaded = load_agent(AgentSources{
      .protection = platform::system_data_protection(),
      .machine_registry = platform::system_registry(),
      .user_sid = platform::process_user_sid(),
      .wake_event = std::move(*wake),
      .http = std::move(http),
  });
  AgentContext& agent = *loaded.context;
  AGENT.set(std::move(loaded.context));
  log_line_owned(std::string("agent-start version=") + APP_VERSION + " os=" + log_text(agent.os_label) +
                 " signed_in=" + (is_signed_in(agent.session) ? "true" : "false"));

  start_worker_threads(std::move(loaded.nudges));

  // The window thread: the agent window and its tray until the window is
  // destroyed; a stop signal from the session ends the agent on this thread.
  run_agent_window(agent, [&agent](std::string_view signal_name) {
    stop_agent(agent, signal_name);
    platform::end_process_now(0);  // no destructors while the worker threads run
  });
  platform::end_process_now(0);
}

}  // namespace wendloft
