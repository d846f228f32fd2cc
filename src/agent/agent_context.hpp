#pragma once
// Everything the agent's threads share, set once at start-up and published in
// AGENT before any worker thread starts. Each guarded member has its own lock,
// taken alone and briefly, except: the sync-round lock is held over a whole
// round while the others are taken in turn inside it; the sign-in lock is held
// while the status document takes the others in turn; the state lock is held
// while the state is saved and the save logged.
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "agent/agent_sync.hpp"
#include "agent/agent_window.hpp"
#include "agent/sync_nudges.hpp"
#include "core/queue/event_queue.hpp"
#include "core/signin/sign_in_slot.hpp"
#include "core/state/session.hpp"
#include "core/state/state.hpp"
#include "core/stats/minute_stats.hpp"
#include "core/stats/scan_stats.hpp"
#include "core/sync/sync_status.hpp"
#include "platform/data_protection.hpp"
#include "platform/http.hpp"
#include "platform/network_cost.hpp"
#include "platform/scan_timer.hpp"

namespace wendloft {

// A value and the mutex that guards it.
template <typename T>
struct Guarded {
  std::mutex mutex;
  T value{};
};

class AgentContext;

// The context as sign-out, the session snapshot and the sync round reach it.
class AgentSession final : public SessionHost {
 public:
  explicit AgentSession(AgentContext& agent, platform::DataProtection& protection)
      : agent_(agent), protection_(protection) {}
  std::mutex& state_lock() override;
  State& state() override;
  std::mutex& queue_lock() override;
  EventQueue& queue() override;
  std::optional<std::string> session_token() override;
  void set_session_token(std::optional<std::string> token) override;
  platform::DataProtection& data_protection() override { return protection_; }
  void set_wake_event() override;
  void post_status_changed() override;

 private:
  AgentContext& agent_;
  platform::DataProtection& protection_;
};

class AgentContext {
 public:
  AgentContext(platform::DataProtection& protection, std::shared_ptr<platform::WakeEvent> wake,
               std::unique_ptr<platform::HttpTransport> http, NudgeSender nudges);
  AgentContext(const AgentContext&) = delete;
  AgentContext& operator=(const AgentContext&) = delete;

  std::string install_id;  // 32 lower-case hex digits
  std::string os_label;    // the heartbeat's "os"
  const std::unique_ptr<platform::HttpTransport> http;  // shared by every server call, no lock
  Guarded<State> state;
  Guarded<std::optional<std::string>> token;  // absent while signed out
  Guarded<EventQueue> queue;
  Guarded<ScanStats> scan_stats;
  Guarded<SyncStatus> sync_status;
  Guarded<SignInSlot> sign_in;
  const std::shared_ptr<platform::WakeEvent> wake_event;  // auto-reset; wakes the scanner
  Guarded<NudgeSender> events;                             // sending end of sync_nudges
  std::atomic<AgentWindow*> hwnd{nullptr};                 // null until the window exists
  // Brings the settings window forward; when empty, the settings process is started.
  std::function<void()> open_settings;
  std::atomic<std::uint64_t> models_generation{0};         // raised when a model file changed
  Guarded<std::map<std::string, std::string>> model_notes;  // by slot id
  Guarded<std::optional<std::string>> tuning_note;
  Guarded<MinuteStats> minute;
  std::mutex sync_lock;          // held over a whole sync round
  std::mutex models_check_lock;  // try-locked: one model check at a time

  // Written by the agent window, read by everyone.
  std::atomic<bool> locked{false};
  std::atomic<bool> disconnected{false};
  std::atomic<bool> display_off{false};
  std::atomic<bool> asleep{false};
  // Taken (swapped to false) by their one consumer.
  std::atomic<bool> recheck{false};          // the scanner rebuilds its capture
  std::atomic<bool> models_recheck{false};   // the sync round checks the models
  std::atomic<bool> episodes_reset{false};   // the scanner forgets its episodes
  // Written by the scanner.
  std::atomic<bool> capturing{false};
  std::atomic<bool> scan_started{false};

  // Whether the connection is metered; asked by the model check, the status and the update thread.
  const std::unique_ptr<platform::NetworkCost> network_cost = platform::open_network_cost();

  // The context as a SessionHost.
  AgentSession session;
  // The context as the sync round, tuning fetch and model check see it.
  AgentSync sync{*this};
};

// Posts to the agent window; nothing while there is none, and a failed post is ignored.
void post_agent_message(AgentContext& agent, AgentMessage message, std::uintptr_t wparam = 0);

// Sends `reason` (a static text) on sync_nudges; never blocks, and a send
// without a receiver is dropped.
void send_agent_event(AgentContext& agent, std::string_view reason);

// The once-cell that holds the agent's context.
class AgentCell {
 public:
  // Publishes the context; called once, by the agent start-up.
  void set(std::unique_ptr<AgentContext> context);
  // The context, or null before it is published.
  AgentContext* get() const { return context_.load(std::memory_order_acquire); }
  // The context; stops the process with "agent started" before it is published.
  AgentContext& expect() const;

 private:
  std::atomic<AgentContext*> context_{nullptr};
};

inline AgentCell AGENT;

// Process-wide, outside the context.
inline std::atomic<bool> agent_quitting{false};        // no installer is launched once set
inline std::atomic<bool> agent_quit_requested{false};  // a local request ends the agent: the flag stays set
inline std::atomic<bool> review_balloon_shown{false};  // the last balloon was the review notice
inline std::atomic<std::uint64_t> reports_ask{0};      // raised each time the tray asks for the reports page

}  // namespace wendloft
