#pragma once
// A thin layer over one SQLite connection: statements with bound parameters
// (never SQL text built from input) and nested changes as savepoints. Any SQLite
// failure throws `StoreError`; the server answers such a request 500 "storage".
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wendloft::devserver {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating) the file with foreign keys on, WAL and a full sync per commit.
  void open(const std::filesystem::path& path);
  void close();
  bool is_open() const { return db_ != nullptr; }

  // Runs fixed SQL without parameters (schema, pragmas).
  void execute(const char* sql);
  sqlite3* handle() const { return db_; }
  // Rows changed by the last statement.
  std::int64_t changes() const;

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds the next parameter (first is 1); an unset optional binds NULL.
  Statement& bind(std::string_view text);
  Statement& bind(const std::string& text) { return bind(std::string_view(text)); }
  Statement& bind(const char* text) { return bind(std::string_view(text)); }
  Statement& bind(const std::optional<std::string>& text);
  Statement& bind(std::int64_t number);
  Statement& bind(double number);
  Statement& bind(bool flag);
  Statement& bind(const std::optional<bool>& flag);

  // Steps once: true with a row to read, false when done.
  bool step();
  // Steps to the end of a statement that gives no rows.
  void run();
  // Makes the statement ready to bind and run again.
  void reset();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::optional<bool> optional_flag(int column) const;

 private:
  void check(int code);

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int next_ = 1;
};

// One change: a savepoint that commits on `commit()` and rolls back otherwise,
// so a failed or abandoned change leaves nothing behind. Changes nest.
class Change {
 public:
  explicit Change(Database& db);
  ~Change();
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace wendloft::devserver
