#pragma once
// The prepared statement both parts of the history store run their SQL through.
#include <sqlite3.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/profile/history_store.h"

namespace velnor::platform {

// One prepared statement. An empty statement (the store is unusable or the
// prepare failed) binds and steps as a no-op that yields no rows.
class HistoryStore::Statement {
 public:
  Statement() = default;
  Statement(HistoryStore* store, sqlite3_stmt* statement) : store_(store), statement_(statement) {
    ++store_->open_statements_;
  }
  Statement(Statement&& other) noexcept : store_(other.store_), statement_(std::exchange(other.statement_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
  ~Statement() {
    if (!statement_) return;
    sqlite3_finalize(statement_);
    --store_->open_statements_;
  }

  Statement& Bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; empty text stays text.
    if (statement_)
      Check(sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8));
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    if (statement_) Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
  }

  // Runs the statement to its end; false when it failed.
  bool Run() {
    while (Step()) {
    }
    return statement_ && !failed_;
  }

  // True while there is a row to read.
  bool Step() {
    if (!statement_ || failed_) return false;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) Fail(code);
    return false;
  }

  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string_view Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
  }

 private:
  void Check(int code) {
    if (code != SQLITE_OK) Fail(code);
  }
  void Fail(int code) {
    failed_ = true;
    store_->Failed(code, sqlite3_sql(statement_));
  }

  HistoryStore* store_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

}  // namespace velnor::platform
