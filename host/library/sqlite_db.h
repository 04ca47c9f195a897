// A thin owner of one SQLite connection and its prepared statements, so the
// library's code says what it asks and never forgets a finalize or a reset.
//
// Thread: a connection and its statements are used by one thread at a time;
// they may be handed to another thread between uses.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
  ~SqliteStatement() { sqlite3_finalize(statement_); }
  SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) {
    other.statement_ = nullptr;
  }
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool ok() const { return statement_ != nullptr; }

  // Resets the statement and clears its bindings, ready to bind again.
  void Reset();
  // Parameters count from 1. Texts are copied by SQLite.
  void Bind(int index, std::string_view text);
  void Bind(int index, std::int64_t number);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();

  std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  // The column's bytes as stored; empty for NULL.
  std::string Text(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(SqliteDb&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens path (read-write, created when create is true; else read-only if
  // read_only). False with a reason in *error; the object then holds nothing.
  bool Open(const std::string& path, bool create, bool read_only, std::string* error);
  bool ok() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // Runs one or more statements that give no rows. False with the reason.
  bool Exec(const char* sql, std::string* error);
  // A prepared statement, kept for reuse (SQLITE_PREPARE_PERSISTENT); not ok
  // with the reason in *error when the text is wrong or the file unreadable.
  SqliteStatement Prepare(const char* sql, std::string* error);

  // The connection's last error message.
  std::string ErrorText() const;
  // The last error code, extended (SQLITE_CORRUPT, SQLITE_FULL, ...).
  int ErrorCode() const { return db_ != nullptr ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace host
