#include "devserver/lib/store.hpp"

#include <sodium.h>

#include <array>
#include <fstream>
#include <sstream>

#include "core/crypto/digest.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "platform/files.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;

Value optional_text(const std::optional<std::string>& text) {
  return text ? Value::from_string(*text) : Value::null_value();
}

}  // namespace

Value settings_json(const Settings& s) {
  return Value::object()
      .set("name", Value::from_string(s.name))
      .set("tz", Value::from_string(s.tz))
      .set("digest_freq", Value::from_string(s.digest_freq))
      .set("digest_hour", Value::from_uint(s.digest_hour))
      .set("thresholds", Value::object().set("digest", Value::from_double(s.digest)).set("urgent", Value::from_double(s.urgent)))
      .set("test_until", optional_text(s.test_until));
}

namespace {

std::expected<std::pair<double, double>, json::Error> read_thresholds(const Value& v) {
  static constexpr std::array<std::string_view, 2> kFields{"digest", "urgent"};
  std::pair<double, double> pair;
  json::Record record(v, "thresholds", kFields);
  record.required(0, pair.first).required(1, pair.second);
  return record.finish(pair);
}

std::expected<Settings, json::Error> read_settings(const Value& v) {
  static constexpr std::array<std::string_view, 6> kFields{"name", "tz", "digest_freq", "digest_hour", "thresholds",
                                                          "test_until"};
  Settings s;
  std::pair<double, double> thresholds;
  json::Record record(v, "settings", kFields);
  record.required(0, s.name).required(1, s.tz).required(2, s.digest_freq).required(3, s.digest_hour);
  record.required_with(4, thresholds, read_thresholds).optional(5, s.test_until);
  s.digest = thresholds.first;
  s.urgent = thresholds.second;
  return record.finish(std::move(s));
}

Value account_json(const Account& a) {
  Value partners = Value::array();
  for (const auto& p : a.partners) {
    partners.items.push_back(Value::object()
                                 .set("id", Value::from_string(p.id))
                                 .set("email", Value::from_string(p.email))
                                 .set("status", Value::from_string(p.status)));
  }
  return Value::object()
      .set("id", Value::from_string(a.id))
      .set("username", Value::from_string(a.username))
      .set("email", optional_text(a.email))
      .set("password_hash", Value::from_string(a.password_hash))
      .set("settings", settings_json(a.settings))
      .set("partners", std::move(partners))
      .set("last_report_at", optional_text(a.last_report_at));
}

std::expected<Partner, json::Error> read_partner(const Value& v) {
  static constexpr std::array<std::string_view, 3> kFields{"id", "email", "status"};
  Partner p;
  json::Record record(v, "partner", kFields);
  record.required(0, p.id).required(1, p.email).required(2, p.status);
  return record.finish(std::move(p));
}

std::expected<Account, json::Error> read_account(const Value& v) {
  static constexpr std::array<std::string_view, 7> kFields{"id", "username", "email", "password_hash", "settings",
                                                          "partners", "last_report_at"};
  Account a;
  json::Record record(v, "account", kFields);
  record.required(0, a.id).required(1, a.username).optional(2, a.email).required(3, a.password_hash);
  record.required_with(4, a.settings, read_settings);
  record.required_with(5, a.partners, [](const Value& list) -> std::expected<std::vector<Partner>, json::Error> {
    if (list.type != json::Type::array) return std::unexpected(json::type_error(list, "a sequence"));
    std::vector<Partner> partners;
    for (const auto& item : list.items) {
      auto partner = read_partner(item);
      if (!partner) return std::unexpected(partner.error());
      partners.push_back(std::move(*partner));
    }
    return partners;
  });
  record.optional(6, a.last_report_at);
  return record.finish(std::move(a));
}

Value device_json(const Device& d) {
  return Value::object()
      .set("id", Value::from_string(d.id))
      .set("account_id", Value::from_string(d.account_id))
      .set("install_id", Value::from_string(d.install_id))
      .set("name", Value::from_string(d.name))
      .set("platform", Value::from_string(d.platform))
      .set("token_hash", Value::from_string(d.token_hash))
      .set("last_sync_at", optional_text(d.last_sync_at))
      .set("sharing", d.sharing ? Value::from_bool(*d.sharing) : Value::null_value())
      .set("os", optional_text(d.os))
      .set("app_version", optional_text(d.app_version));
}

std::expected<Device, json::Error> read_device(const Value& v) {
  static constexpr std::array<std::string_view, 10> kFields{"id",         "account_id",   "install_id", "name",
                                                           "platform",   "token_hash",   "last_sync_at", "sharing",
                                                           "os",         "app_version"};
  Device d;
  json::Record record(v, "device", kFields);
  record.required(0, d.id).required(1, d.account_id).required(2, d.install_id).required(3, d.name);
  record.required(4, d.platform).required(5, d.token_hash).optional(6, d.last_sync_at).optional(7, d.sharing);
  record.optional(8, d.os).optional(9, d.app_version);
  return record.finish(std::move(d));
}

Value event_json(const Event& e) {
  return Value::object()
      .set("account_id", Value::from_string(e.account_id))
      .set("device_id", Value::from_string(e.device_id))
      .set("event", e.event)
      .set("received_at", Value::from_string(e.received_at))
      .set("status", Value::from_string(e.status))
      .set("reported_at", optional_text(e.reported_at))
      .set("false_alarm", Value::from_bool(e.false_alarm))
      .set("false_alarm_locked", Value::from_bool(e.false_alarm_locked));
}

std::expected<Event, json::Error> read_event(const Value& v) {
  static constexpr std::array<std::string_view, 8> kFields{"account_id", "device_id",   "event",       "received_at",
                                                          "status",     "reported_at", "false_alarm", "false_alarm_locked"};
  Event e;
  json::Record record(v, "event", kFields);
  record.required(0, e.account_id).required(1, e.device_id);
  record.required_with(2, e.event, [](const Value& event) -> std::expected<Value, json::Error> {
    if (event.type != json::Type::object) return std::unexpected(json::type_error(event, "an event object"));
    return event;
  });
  record.required(3, e.received_at).required(4, e.status).optional(5, e.reported_at);
  record.required(6, e.false_alarm).required(7, e.false_alarm_locked);
  return record.finish(std::move(e));
}

Value notice_json(const Notice& n) {
  return Value::object()
      .set("device_id", Value::from_string(n.device_id))
      .set("source", Value::from_string(n.source))
      .set("state", Value::from_string(n.state))
      .set("at", Value::from_string(n.at))
      .set("emailed", Value::from_bool(n.emailed));
}

std::expected<Notice, json::Error> read_notice(const Value& v) {
  static constexpr std::array<std::string_view, 5> kFields{"device_id", "source", "state", "at", "emailed"};
  Notice n;
  json::Record record(v, "notice", kFields);
  record.required(0, n.device_id).required(1, n.source).required(2, n.state).required(3, n.at).required(4, n.emailed);
  return record.finish(std::move(n));
}

template <class T, class Read>
std::expected<void, std::string> load_list(const std::filesystem::path& path, std::vector<T>& out, Read read) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};  // not written yet
  std::stringstream text;
  text << file.rdbuf();
  auto value = json::parse(text.str());
  if (!value) return std::unexpected(path.string() + ": " + value.error().message);
  if (value->type != json::Type::array) return std::unexpected(path.string() + ": not a JSON array");
  for (const auto& item : value->items) {
    auto record = read(item);
    if (!record) return std::unexpected(path.string() + ": " + record.error().message);
    out.push_back(std::move(*record));
  }
  return {};
}

template <class T, class Write>
std::expected<void, std::string> save_list(const std::filesystem::path& folder, std::string_view name,
                                           const std::vector<T>& items, Write write) {
  Value list = Value::array();
  for (const auto& item : items) list.items.push_back(write(item));
  const auto target = folder / name;
  auto temporary = target;
  temporary.replace_extension("tmp");
  return platform::write_file_atomically(target, temporary, json::to_pretty(list) + "\n");
}

}  // namespace

std::expected<void, std::string> Store::load() {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return std::unexpected(folder_.string() + ": " + error.message());
  Data loaded;
  if (auto r = load_list(folder_ / "accounts.json", loaded.accounts, read_account); !r) return r;
  if (auto r = load_list(folder_ / "devices.json", loaded.devices, read_device); !r) return r;
  if (auto r = load_list(folder_ / "events.json", loaded.events, read_event); !r) return r;
  if (auto r = load_list(folder_ / "notices.json", loaded.notices, read_notice); !r) return r;
  data = std::move(loaded);
  return {};
}

std::expected<void, std::string> Store::save() const {
  if (auto r = save_list(folder_, "accounts.json", data.accounts, account_json); !r) return r;
  if (auto r = save_list(folder_, "devices.json", data.devices, device_json); !r) return r;
  if (auto r = save_list(folder_, "events.json", data.events, event_json); !r) return r;
  return save_list(folder_, "notices.json", data.notices, notice_json);
}

Account* Store::account_by_id(const std::string& id) {
  for (auto& a : data.accounts) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

Account* Store::account_by_username(const std::string& username) {
  for (auto& a : data.accounts) {
    if (a.username == username) return &a;
  }
  return nullptr;
}

Device* Store::device_by_token_hash(const std::string& hash) {
  for (auto& d : data.devices) {
    if (d.token_hash == hash) return &d;
  }
  return nullptr;
}

std::string hex_digest(std::string_view bytes) { return digest_hex(sha256_digest(bytes)); }

std::string random_id() {
  std::array<char, 8> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return hex_lower(std::string_view(bytes.data(), bytes.size()));
}

std::string random_token() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string token_hash(const std::string& token) { return hex_digest(token); }

}  // namespace wendloft::devserver
