#pragma once
// The local server's data: accounts with their settings and partners, signed-in
// devices, received events and monitoring notices, kept as JSON files in one folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json/value.hpp"

namespace wendloft::devserver {

struct Settings {
  std::string name;
  std::string tz = "UTC";
  std::string digest_freq = "daily";
  std::uint8_t digest_hour = 8;
  double digest = 0.6;
  double urgent = 0.9;
  std::optional<std::string> test_until;
};

struct Partner {
  std::string id;
  std::string email;
  std::string status;  // "pending", "active" or "stopped"
};

struct Account {
  std::string id;
  std::string username;
  std::optional<std::string> email;
  std::string password_hash;  // libsodium's password hash string, never the password
  Settings settings;
  std::vector<Partner> partners;
  std::optional<std::string> last_report_at;
};

struct Device {
  std::string id;
  std::string account_id;
  std::string install_id;
  std::string name;
  std::string platform;
  std::string token_hash;  // SHA-256 of the bearer token, lower-case hex
  std::optional<std::string> last_sync_at;
  std::optional<bool> sharing;
  std::optional<std::string> os;
  std::optional<std::string> app_version;
};

// One received flagged event with what the server made of it.
struct Event {
  std::string account_id;
  std::string device_id;
  json::Value event;  // the event object as the agent sent it
  std::string received_at;
  std::string status;  // "emailed" (urgent), "next_report" or "reported"
  std::optional<std::string> reported_at;
  bool false_alarm = false;
  bool false_alarm_locked = false;
};

struct Notice {
  std::string device_id;
  std::string source;
  std::string state;
  std::string at;
  bool emailed = false;
};

// A browser sign-in that was approved and waits for its token request.
struct PendingCode {
  std::string account_id;
  std::string challenge;
  std::string install_id;
  std::string name;
  std::string platform;
  std::int64_t expires_ms = 0;
};

struct Data {
  std::vector<Account> accounts;
  std::vector<Device> devices;
  std::vector<Event> events;
  std::vector<Notice> notices;
};

class Store {
 public:
  explicit Store(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Reads the folder's files (missing files are empty); a file that does not read
  // is an error, so nothing is overwritten by mistake.
  std::expected<void, std::string> load();
  // Writes every file whole (temporary file and rename). Call with `mutex` held.
  std::expected<void, std::string> save() const;

  Account* account_by_id(const std::string& id);
  Account* account_by_username(const std::string& username);
  Device* device_by_token_hash(const std::string& hash);

  const std::filesystem::path& folder() const { return folder_; }

  std::mutex mutex;
  Data data;
  // Kept in memory only: a restart abandons browser sign-ins in progress.
  std::map<std::string, PendingCode> codes;

 private:
  std::filesystem::path folder_;
};

// The settings document as the agent reads it.
json::Value settings_json(const Settings& settings);

// Random identifiers and tokens, and the token hash kept instead of a token.
std::string random_id();
std::string random_token();
std::string token_hash(const std::string& token);
std::string hex_digest(std::string_view bytes);

}  // namespace wendloft::devserver
