#include "devserver/lib/store.hpp"

#include <sodium.h>

#include <array>

#include "core/crypto/digest.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;

constexpr int kSchemaVersion = 1;

// `seq` keeps each table's rows in the order they came.
constexpr const char* kSchema = R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  email TEXT,
  password_hash TEXT NOT NULL,
  name TEXT NOT NULL,
  tz TEXT NOT NULL,
  digest_freq TEXT NOT NULL,
  digest_hour INTEGER NOT NULL,
  digest REAL NOT NULL,
  urgent REAL NOT NULL,
  test_until TEXT,
  last_report_at TEXT
) STRICT;
CREATE TABLE partners (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  status TEXT NOT NULL
) STRICT;
CREATE INDEX partners_of_account ON partners (account_id);
CREATE TABLE devices (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  install_id TEXT NOT NULL,
  name TEXT NOT NULL,
  platform TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  last_sync_at TEXT,
  sharing INTEGER,
  os TEXT,
  app_version TEXT,
  UNIQUE (account_id, install_id)
) STRICT;
CREATE TABLE events (
  seq INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  event_id TEXT NOT NULL,
  event TEXT NOT NULL,
  received_at TEXT NOT NULL,
  status TEXT NOT NULL,
  reported_at TEXT,
  false_alarm INTEGER NOT NULL,
  false_alarm_locked INTEGER NOT NULL,
  UNIQUE (account_id, event_id)
) STRICT;
CREATE TABLE notices (
  seq INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  source TEXT NOT NULL,
  state TEXT NOT NULL,
  at TEXT NOT NULL,
  emailed INTEGER NOT NULL
) STRICT;
CREATE INDEX notices_of_account ON notices (account_id);
PRAGMA user_version = 1;
)sql";

constexpr std::string_view kAccountColumns =
    "id, username, email, password_hash, name, tz, digest_freq, digest_hour, digest, urgent, test_until, "
    "last_report_at";
constexpr std::string_view kDeviceColumns =
    "id, account_id, install_id, name, platform, token_hash, last_sync_at, sharing, os, app_version";
constexpr std::string_view kEventColumns =
    "account_id, device_id, event, received_at, status, reported_at, false_alarm, false_alarm_locked";

std::string select_from(std::string_view columns, std::string_view rest) {
  return "SELECT " + std::string(columns) + " " + std::string(rest);
}

int schema_version(Database& db) {
  Statement query(db, "PRAGMA user_version");
  return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

bool has_tables(Database& db) {
  Statement query(db, "SELECT count(*) FROM sqlite_schema");
  return query.step() && query.integer(0) > 0;
}

Account account_row(const Statement& row) {
  Account a;
  a.id = row.text(0);
  a.username = row.text(1);
  a.email = row.optional_text(2);
  a.password_hash = row.text(3);
  a.settings.name = row.text(4);
  a.settings.tz = row.text(5);
  a.settings.digest_freq = row.text(6);
  a.settings.digest_hour = static_cast<std::uint8_t>(row.integer(7));
  a.settings.digest = row.real(8);
  a.settings.urgent = row.real(9);
  a.settings.test_until = row.optional_text(10);
  a.last_report_at = row.optional_text(11);
  return a;
}

Device device_row(const Statement& row) {
  Device d;
  d.id = row.text(0);
  d.account_id = row.text(1);
  d.install_id = row.text(2);
  d.name = row.text(3);
  d.platform = row.text(4);
  d.token_hash = row.text(5);
  d.last_sync_at = row.optional_text(6);
  d.sharing = row.optional_flag(7);
  d.os = row.optional_text(8);
  d.app_version = row.optional_text(9);
  return d;
}

Event event_row(const Statement& row) {
  Event e;
  e.account_id = row.text(0);
  e.device_id = row.text(1);
  auto event = json::parse(row.text(2));
  if (!event) throw StoreError("a stored event does not read: " + event.error().message);
  e.event = std::move(*event);
  e.received_at = row.text(3);
  e.status = row.text(4);
  e.reported_at = row.optional_text(5);
  e.false_alarm = row.integer(6) != 0;
  e.false_alarm_locked = row.integer(7) != 0;
  return e;
}

std::string event_id(const Event& e) {
  const Value* id = e.event.find("id");
  return id != nullptr && id->type == json::Type::string ? id->text : std::string();
}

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

std::expected<void, std::string> Store::open() {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return std::unexpected(platform::path_to_utf8(folder_) + ": " + error.message());
  const auto path = folder_ / "store.db";
  try {
    db_.open(path);
    const int version = schema_version(db_);
    if (version == 0 && !has_tables(db_)) {
      Change change(db_);
      db_.execute(kSchema);
      change.commit();
    } else if (version != kSchemaVersion) {
      throw StoreError("schema version " + std::to_string(version) + ", this server knows " +
                       std::to_string(kSchemaVersion));
    }
    return {};
  } catch (const StoreError& failure) {
    db_.close();
    return std::unexpected(platform::path_to_utf8(path) + ": " + failure.what());
  }
}

std::optional<Account> Store::account_by_id(const std::string& id) {
  Statement query(db_, select_from(kAccountColumns, "FROM accounts WHERE id = ?"));
  query.bind(id);
  if (!query.step()) return std::nullopt;
  Account account = account_row(query);
  Statement partners(db_, "SELECT id, email, status FROM partners WHERE account_id = ? ORDER BY seq");
  partners.bind(id);
  while (partners.step()) account.partners.push_back({partners.text(0), partners.text(1), partners.text(2)});
  return account;
}

std::optional<Account> Store::account_by_username(const std::string& username) {
  Statement query(db_, "SELECT id FROM accounts WHERE username = ?");
  query.bind(username);
  return query.step() ? account_by_id(query.text(0)) : std::nullopt;
}

std::optional<Device> Store::device_by_token_hash(const std::string& hash) {
  Statement query(db_, select_from(kDeviceColumns, "FROM devices WHERE token_hash = ?"));
  query.bind(hash);
  if (!query.step()) return std::nullopt;
  return device_row(query);
}

std::vector<Device> Store::devices_of(const std::string& account_id) {
  Statement query(db_, select_from(kDeviceColumns, "FROM devices WHERE account_id = ? ORDER BY seq"));
  query.bind(account_id);
  std::vector<Device> devices;
  while (query.step()) devices.push_back(device_row(query));
  return devices;
}

std::vector<Event> Store::events_of(const std::string& account_id, const std::string& since) {
  Statement query(db_, select_from(kEventColumns, "FROM events WHERE account_id = ? AND received_at >= ? "
                                                  "ORDER BY seq DESC"));
  query.bind(account_id).bind(since);
  std::vector<Event> events;
  while (query.step()) events.push_back(event_row(query));
  return events;
}

std::optional<Event> Store::event_of(const std::string& account_id, const std::string& event_id) {
  Statement query(db_, select_from(kEventColumns, "FROM events WHERE account_id = ? AND event_id = ?"));
  query.bind(account_id).bind(event_id);
  if (!query.step()) return std::nullopt;
  return event_row(query);
}

std::vector<Notice> Store::notices_of(const std::string& account_id) {
  Statement query(db_, "SELECT account_id, device_id, source, state, at, emailed FROM notices "
                       "WHERE account_id = ? ORDER BY seq");
  query.bind(account_id);
  std::vector<Notice> notices;
  while (query.step()) {
    notices.push_back(
        {query.text(0), query.text(1), query.text(2), query.text(3), query.text(4), query.integer(5) != 0});
  }
  return notices;
}

void Store::add_account(const Account& a) {
  Statement insert(db_, "INSERT INTO accounts (" + std::string(kAccountColumns) +
                            ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const Settings& s = a.settings;
  insert.bind(a.id).bind(a.username).bind(a.email).bind(a.password_hash);
  insert.bind(s.name).bind(s.tz).bind(s.digest_freq).bind(std::int64_t{s.digest_hour}).bind(s.digest).bind(s.urgent);
  insert.bind(s.test_until).bind(a.last_report_at);
  insert.run();
}

void Store::remove_account(const std::string& account_id) {
  Statement remove(db_, "DELETE FROM accounts WHERE id = ?");
  remove.bind(account_id).run();
}

void Store::save_settings(const std::string& account_id, const Settings& s) {
  Statement update(db_, "UPDATE accounts SET name = ?, tz = ?, digest_freq = ?, digest_hour = ?, digest = ?, "
                        "urgent = ?, test_until = ? WHERE id = ?");
  update.bind(s.name).bind(s.tz).bind(s.digest_freq).bind(std::int64_t{s.digest_hour}).bind(s.digest).bind(s.urgent);
  update.bind(s.test_until).bind(account_id).run();
}

void Store::add_partner(const std::string& account_id, const Partner& p) {
  Statement insert(db_, "INSERT INTO partners (id, account_id, email, status) VALUES (?, ?, ?, ?)");
  insert.bind(p.id).bind(account_id).bind(p.email).bind(p.status).run();
}

bool Store::remove_partner(const std::string& account_id, const std::string& partner_id) {
  Statement remove(db_, "DELETE FROM partners WHERE account_id = ? AND id = ?");
  remove.bind(account_id).bind(partner_id).run();
  return db_.changes() > 0;
}

void Store::sign_in_device(const Device& d) {
  Statement upsert(db_, "INSERT INTO devices (id, account_id, install_id, name, platform, token_hash) "
                        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, install_id) DO UPDATE SET "
                        "name = excluded.name, platform = excluded.platform, token_hash = excluded.token_hash");
  upsert.bind(d.id).bind(d.account_id).bind(d.install_id).bind(d.name).bind(d.platform).bind(d.token_hash).run();
}

bool Store::remove_device(const std::string& account_id, const std::string& device_id) {
  Statement remove(db_, "DELETE FROM devices WHERE account_id = ? AND id = ?");
  remove.bind(account_id).bind(device_id).run();
  return db_.changes() > 0;
}

void Store::take_sync(const Device& d, const std::vector<Event>& events) {
  Change change(db_);
  Statement insert(db_, "INSERT INTO events (" + std::string(kEventColumns) +
                            ", event_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT (account_id, event_id) DO NOTHING");
  for (const Event& e : events) {
    insert.bind(e.account_id).bind(e.device_id).bind(json::to_compact(e.event)).bind(e.received_at).bind(e.status);
    insert.bind(e.reported_at).bind(e.false_alarm).bind(e.false_alarm_locked).bind(event_id(e));
    insert.run();
    insert.reset();
  }
  Statement update(db_, "UPDATE devices SET last_sync_at = ?, sharing = ?, os = ?, app_version = ? WHERE id = ?");
  update.bind(d.last_sync_at).bind(d.sharing).bind(d.os).bind(d.app_version).bind(d.id).run();
  change.commit();
}

std::int64_t Store::mark_reported(const std::string& account_id, const std::string& now) {
  Change change(db_);
  Statement mark(db_, "UPDATE events SET status = 'reported', reported_at = ?, false_alarm_locked = 1 "
                      "WHERE account_id = ? AND status != 'reported'");
  mark.bind(now).bind(account_id).run();
  const std::int64_t marked = db_.changes();
  Statement stamp(db_, "UPDATE accounts SET last_report_at = ? WHERE id = ?");
  stamp.bind(now).bind(account_id).run();
  change.commit();
  return marked;
}

void Store::set_false_alarm(const std::string& account_id, const std::string& event_id, bool false_alarm) {
  Statement update(db_, "UPDATE events SET false_alarm = ? WHERE account_id = ? AND event_id = ?");
  update.bind(false_alarm).bind(account_id).bind(event_id).run();
}

void Store::add_notice(const Notice& n) {
  Statement insert(db_, "INSERT INTO notices (account_id, device_id, source, state, at, emailed) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(n.account_id).bind(n.device_id).bind(n.source).bind(n.state).bind(n.at).bind(n.emailed).run();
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
