#pragma once
// The short runs that pass one request to the running agent and end: the
// browser's sign-in callback, "--uninstall" (with its direct path when no agent
// answers) and "--stop-for-update".
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/clock.hpp"
#include "platform/data_protection.hpp"
#include "platform/foreground_window.hpp"
#include "platform/http.hpp"
#include "platform/local_pipe.hpp"
#include "platform/user_registry.hpp"

namespace wendloft {

// What the hand-off runs reach; the real system's by default, fakes in tests.
struct HandoffServices {
  platform::LocalPipes& pipes;
  platform::UserRegistry& registry;
  platform::DataProtection& protection;
  Clock& clock;
  std::filesystem::path data_folder;
  std::string os_label;
  // The settings window of this session (find_running_window), brought forward or closed.
  std::function<std::optional<platform::WindowHandle>()> find_settings_window;
  std::function<void(platform::WindowHandle)> raise_window;
  std::function<void(platform::WindowHandle)> close_window;
  std::function<void()> wait_agent_exit;
  std::function<std::unique_ptr<platform::HttpTransport>()> open_http;
};

// POST `path` without a body to the agent: true when any Response came back.
bool post_to_agent(platform::LocalPipes& pipes, std::string_view path);

// Polls the agent's lock every `step` until it can be had (then lets it go at
// once) or `limit` has passed ("agent-exit-timeout").
struct AgentExitWait {
  std::function<bool()> agent_lock_held;
  std::function<void(std::chrono::milliseconds)> sleep;
  std::function<std::int64_t()> monotonic_ms;
  std::chrono::milliseconds limit{30'000};
  std::chrono::milliseconds step{100};
};
void wait_agent_exit(const AgentExitWait& wait);

void run_sign_in_handoff(const HandoffServices& services, std::string_view callback_url);
void run_uninstall_handoff(const HandoffServices& services);
void run_update_handoff(const HandoffServices& services);

// The real system's services and waits.
HandoffServices system_handoff_services();
void wait_agent_exit();

}  // namespace wendloft
