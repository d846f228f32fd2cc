#pragma once
// The agent context as the sync round, the tuning fetch and the model check reach it.
#include <memory>

#include "core/sync/sync_host.hpp"
#include "platform/network_cost.hpp"

namespace wendloft {

class AgentContext;

class AgentSync final : public SyncHost {
 public:
  explicit AgentSync(AgentContext& agent) : agent_(agent) {}
  SessionHost& session() override;
  platform::HttpTransport& http() override;
  platform::NetworkCost& network_cost() override;
  std::string os_label() override;
  ScannerFlags scanner_flags() override;
  bool quitting() override;
  std::mutex& sync_lock() override;
  std::mutex& sync_status_lock() override;
  SyncStatus& sync_status() override;
  std::mutex& tuning_note_lock() override;
  std::optional<std::string>& tuning_note() override;
  std::mutex& models_check_lock() override;
  std::mutex& model_notes_lock() override;
  std::map<std::string, std::string>& model_notes() override;
  std::atomic<bool>& models_recheck() override;
  std::atomic<std::uint64_t>& models_generation() override;
  std::filesystem::path installer_model_path(ModelSlot slot) override;

 private:
  AgentContext& agent_;
};

}  // namespace wendloft
