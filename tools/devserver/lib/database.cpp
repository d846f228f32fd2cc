#include "devserver/lib/database.hpp"

#include "platform/utf8_path.hpp"

namespace wendloft::devserver {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw StoreError(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Database::~Database() { close(); }

void Database::open(const std::filesystem::path& path) {
  close();
  const std::string name = platform::path_to_utf8(path);  // SQLite takes UTF-8 on every system
  const int code =
      sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    close();
    throw StoreError(name + ": " + why);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5'000);
  // Foreign keys carry an account's rows with it; WAL keeps a killed process's
  // last commit whole; FULL syncs each commit before the reply goes out.
  execute("PRAGMA foreign_keys = ON");
  execute("PRAGMA journal_mode = WAL");
  execute("PRAGMA synchronous = FULL");
}

void Database::close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(why);
  }
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

Statement::Statement(Database& db, std::string_view sql) : db_(db.handle()) {
  if (db_ == nullptr) throw StoreError("the store is closed");
  check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::check(int code) {
  if (code != SQLITE_OK) fail(db_, "store");
}

Statement& Statement::bind(std::string_view text) {
  check(sqlite3_bind_text(statement_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(const std::optional<std::string>& text) {
  if (!text) {
    check(sqlite3_bind_null(statement_, next_++));
    return *this;
  }
  return bind(std::string_view(*text));
}

Statement& Statement::bind(std::int64_t number) {
  check(sqlite3_bind_int64(statement_, next_++, number));
  return *this;
}

Statement& Statement::bind(double number) {
  check(sqlite3_bind_double(statement_, next_++, number));
  return *this;
}

Statement& Statement::bind(bool flag) { return bind(std::int64_t{flag ? 1 : 0}); }

Statement& Statement::bind(const std::optional<bool>& flag) {
  if (!flag) {
    check(sqlite3_bind_null(statement_, next_++));
    return *this;
  }
  return bind(*flag);
}

bool Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  fail(db_, "store");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  next_ = 1;
}

std::string Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                          : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::optional<bool> Statement::optional_flag(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return integer(column) != 0;
}

Change::Change(Database& db) : db_(db) { db_.execute("SAVEPOINT change"); }

Change::~Change() {
  if (done_) return;
  // The savepoint may already be gone when SQLite rolled the whole transaction back.
  sqlite3_exec(db_.handle(), "ROLLBACK TO change; RELEASE change", nullptr, nullptr, nullptr);
}

void Change::commit() {
  db_.execute("RELEASE change");
  done_ = true;
}

}  // namespace wendloft::devserver
