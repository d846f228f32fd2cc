#pragma once
// The local server's data: accounts with their settings and partners, signed-in
// devices, received events and monitoring notices, kept in one SQLite file
// ("store.db") in the data folder. Each change is one transaction, and an
// account's partners, devices, events and notices go with it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "devserver/lib/database.hpp"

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
  std::string account_id;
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

// Every call but `open` throws `StoreError` when SQLite fails; call with `mutex` held.
class Store {
 public:
  explicit Store(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Opens the folder's "store.db", creating folder, file and tables. A file that
  // is not such a store is an error and stays as it is.
  std::expected<void, std::string> open();
  void close() { db_.close(); }
  const std::filesystem::path& folder() const { return folder_; }

  // Groups several changes below into one transaction.
  Change change() { return Change(db_); }

  std::optional<Account> account_by_id(const std::string& id);
  std::optional<Account> account_by_username(const std::string& username);
  std::optional<Device> device_by_token_hash(const std::string& hash);
  std::vector<Device> devices_of(const std::string& account_id);
  // Newest first, received at or after `since` (UTC text, which sorts as time).
  std::vector<Event> events_of(const std::string& account_id, const std::string& since = "");
  std::optional<Event> event_of(const std::string& account_id, const std::string& event_id);
  std::vector<Notice> notices_of(const std::string& account_id);  // oldest first

  void add_account(const Account& account);  // its partners are added one by one
  void remove_account(const std::string& account_id);
  void save_settings(const std::string& account_id, const Settings& settings);
  void add_partner(const std::string& account_id, const Partner& partner);
  bool remove_partner(const std::string& account_id, const std::string& partner_id);
  // A known install id of the account keeps its device id and takes the new
  // name, platform and token hash.
  void sign_in_device(const Device& device);
  bool remove_device(const std::string& account_id, const std::string& device_id);
  // The device's heartbeat and the new events, as one change; an event whose id
  // the account already has is skipped (a batch sent again after a lost reply).
  void take_sync(const Device& device, const std::vector<Event>& events);
  // Marks every unreported event of the account reported at `now`; how many.
  std::int64_t mark_reported(const std::string& account_id, const std::string& now);
  void set_false_alarm(const std::string& account_id, const std::string& event_id, bool false_alarm);
  void add_notice(const Notice& notice);

  std::mutex mutex;
  // Kept in memory only: a restart abandons browser sign-ins in progress.
  std::map<std::string, PendingCode> codes;

 private:
  std::filesystem::path folder_;
  Database db_;
};

// The settings document as the agent reads it.
json::Value settings_json(const Settings& settings);

// Random identifiers and tokens, and the token hash kept instead of a token.
std::string random_id();
std::string random_token();
std::string token_hash(const std::string& token);
std::string hex_digest(std::string_view bytes);

}  // namespace wendloft::devserver
