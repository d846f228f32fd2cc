#pragma once
// A stand-in for the agent context as the sync round, the tuning fetch and
// the model check see it: real locks, a fake session host and network cost,
// a chosen transport, and scriptable flags.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/sync/sync_host.hpp"
#include "support/fake_network_cost.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft::test {

class FakeSyncHost final : public SyncHost {
 public:
  explicit FakeSyncHost(platform::HttpTransport& transport) : transport_(transport) {}

  SessionHost& session() override { return session_host; }
  platform::HttpTransport& http() override { return transport_; }
  platform::NetworkCost& network_cost() override { return network; }
  std::string os_label() override { return os; }
  ScannerFlags scanner_flags() override;
  bool quitting() override { return quitting_flag; }
  std::mutex& sync_lock() override { return sync_mutex; }
  std::mutex& sync_status_lock() override { return sync_status_mutex; }
  SyncStatus& sync_status() override { return status; }
  std::mutex& tuning_note_lock() override { return tuning_note_mutex; }
  std::optional<std::string>& tuning_note() override { return note; }
  std::mutex& models_check_lock() override { return models_check_mutex; }
  std::mutex& model_notes_lock() override { return model_notes_mutex; }
  std::map<std::string, std::string>& model_notes() override { return notes; }
  std::atomic<bool>& models_recheck() override { return recheck; }
  std::atomic<std::uint64_t>& models_generation() override { return generation; }
  std::filesystem::path installer_model_path(ModelSlot slot) override;

  FakeSessionHost session_host;
  FakeNetworkCost network;
  std::string os = "Linux test";
  std::mutex flags_mutex;
  ScannerFlags flags;
  std::atomic<bool> quitting_flag = false;
  std::mutex sync_mutex, sync_status_mutex, tuning_note_mutex, models_check_mutex, model_notes_mutex;
  SyncStatus status;
  std::optional<std::string> note;
  std::map<std::string, std::string> notes;
  std::atomic<bool> recheck = false;
  std::atomic<std::uint64_t> generation = 0;
  // The installer's copies: {installer_folder}/{slot file name}.
  std::filesystem::path installer_folder;

 private:
  platform::HttpTransport& transport_;
};

}  // namespace wendloft::test
