// The history store's file: opening it and setting up its tables, moving a
// damaged one aside, telling failures, transactions and copying the log.
#include <glib.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"
#include "platform/profile/history_store.h"
#include "platform/profile/history_store_statement.h"
#include "platform/profile/paths.h"

namespace velnor::platform {

void HistoryStore::DbCloser::operator()(sqlite3* db) const noexcept {
  // Closes once the last statement is finalized, so a store found damaged
  // in the middle of a query can let go of its handle at once.
  sqlite3_close_v2(db);
}

namespace {

constexpr int kSchemaVersion = 2;

constexpr const char* kCreateSchema = R"sql(
CREATE TABLE IF NOT EXISTS visits (
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  visit_time INTEGER NOT NULL,
  host TEXT NOT NULL
);
-- The History folder's top level and the sites of one period.
CREATE INDEX IF NOT EXISTS visits_by_time ON visits (visit_time, host);
-- The pages of one site in one period, already in address order for the
-- grouping (a site with many addresses would otherwise need a sort).
CREATE INDEX IF NOT EXISTS visits_by_site ON visits (host, url, visit_time);
-- The latest visit of an address, for a title that comes late.
CREATE INDEX IF NOT EXISTS visits_by_url ON visits (url, visit_time);
-- Each address once, for the address box's suggestions: how often and how
-- lately it was visited make its score (days since the epoch of the last
-- visit, plus a day for each visit up to 30).
CREATE TABLE IF NOT EXISTS pages (
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  visit_count INTEGER NOT NULL,
  last_visit INTEGER NOT NULL,
  score REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS pages_by_score ON pages (score DESC);
-- The most visited pages first, for the new-tab page.
CREATE INDEX IF NOT EXISTS pages_by_visits ON pages (visit_count DESC, last_visit DESC);
-- Sites the user took off the new-tab page's most visited.
CREATE TABLE IF NOT EXISTS hidden_sites (host TEXT PRIMARY KEY);
-- Any three characters of an address or title find its pages.
CREATE VIRTUAL TABLE IF NOT EXISTS pages_text USING fts5(
  url, title, content='pages', content_rowid='id', tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS pages_added AFTER INSERT ON pages BEGIN
  INSERT INTO pages_text (rowid, url, title) VALUES (new.id, new.url, new.title);
END;
CREATE TRIGGER IF NOT EXISTS pages_removed AFTER DELETE ON pages BEGIN
  INSERT INTO pages_text (pages_text, rowid, url, title) VALUES ('delete', old.id, old.url, old.title);
END;
CREATE TRIGGER IF NOT EXISTS pages_retitled AFTER UPDATE OF url, title ON pages BEGIN
  INSERT INTO pages_text (pages_text, rowid, url, title) VALUES ('delete', old.id, old.url, old.title);
  INSERT INTO pages_text (rowid, url, title) VALUES (new.id, new.url, new.title);
END;
)sql";

// A store from before the pages table gets it filled from its visits.
constexpr const char* kFillPages = R"sql(
INSERT OR IGNORE INTO pages (url, title, visit_count, last_visit, score)
  SELECT url, title, COUNT(*), MAX(visit_time), MAX(visit_time) / 86400000000.0 + 1.0 * MIN(COUNT(*), 30)
  FROM visits GROUP BY url;
)sql";

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

struct DateTimeUnref {
  void operator()(GDateTime* time) const noexcept { g_date_time_unref(time); }
};
using GDateTimePtr = std::unique_ptr<GDateTime, DateTimeUnref>;

}  // namespace

HistoryStore::HistoryStore(std::filesystem::path file) : file_(std::move(file)) {
  Open();
  Ready();
}

void HistoryStore::Open() {
  damaged_ = false;
  paths::EnsureDir(file_.parent_path());
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (opened != SQLITE_OK) {
    last_code_ = opened;
    last_system_error_ = raw ? sqlite3_system_errno(raw) : 0;
    ReportOnce("cannot open " + file_.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
    db_.reset();
    Tell(Problem::WriteFailed, "无法打开浏览历史记录：" + FailureReason() + "。本次运行不记录浏览历史。");
    return;
  }
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), 3000);

  // The first statements read the file: a file that is not a database, or a
  // store of a newer format, stops here, before anything is written.
  int stored_version = 0;
  {
    Statement version = Prepare("PRAGMA user_version");
    if (!version.Step()) {  // the failure has been reported
      db_.reset();
      return;
    }
    if (version.Integer(0) > kSchemaVersion) {
      ReportOnce(file_.string() + " was written by a newer version; history is off");
      db_.reset();
      return;
    }
    stored_version = static_cast<int>(version.Integer(0));
  }
  {
    Statement wal = Prepare("PRAGMA journal_mode=WAL");
    wal.Step();
  }
  if (!Usable()) return;
  // NORMAL: a commit in the log survives the program being killed at any
  // moment; only a power cut can take the last commits back.
  const std::string setup = std::string("PRAGMA synchronous=NORMAL; BEGIN;") + kCreateSchema +
                            (stored_version < 2 ? kFillPages : "") +
                            "PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
  if (!Execute(setup.c_str())) {
    if (db_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (!damaged_)
      Tell(Problem::WriteFailed, "无法打开浏览历史记录：" + FailureReason() + "。本次运行不记录浏览历史。");
    db_.reset();
    return;
  }
  // A commit in the write-ahead log does not wait for the disk; copying the
  // log into the database does, so a thread of its own does that (this
  // replaces the copy SQLite would make inside a commit).
  sqlite3_wal_hook(
      db_.get(),
      [](void* self, sqlite3*, const char*, int pages) {
        if (pages >= kCheckpointPages) static_cast<HistoryStore*>(self)->CheckpointInBackground();
        return SQLITE_OK;
      },
      this);
}

bool HistoryStore::Ready() {
  if (damaged_ && open_statements_ == 0) MoveAside();
  return Usable();
}

void HistoryStore::MoveAside() {
  db_.reset();  // no statement holds it: it closes now
  WaitForCheckpoint();
  damaged_ = false;
  namespace fs = std::filesystem;
  GDateTimePtr now(g_date_time_new_now_local());
  GCharPtr stamp(g_date_time_format(now.get(), "%Y%m%d-%H%M%S"));
  const std::string base = file_.filename().string() + ".damaged-" + stamp.get();
  fs::path aside;
  for (int number = 1;; ++number) {
    aside = file_.parent_path() / (base + (number > 1 ? "-" + std::to_string(number) : ""));
    std::error_code ec;
    if (!fs::exists(aside, ec) && !fs::exists(aside.string() + "-wal", ec)) break;
  }
  // The log first: a log left without its database could be read into the
  // new one. Its index goes along, so nothing of the old store is deleted.
  for (const char* part : {"-wal", "-shm", ""}) {
    const std::string from = file_.string() + part;
    if (::rename(from.c_str(), (aside.string() + part).c_str()) != 0 && errno != ENOENT) {
      const int error = errno;
      ReportOnce("cannot move the damaged " + from + " aside: " + g_strerror(error));
      Tell(Problem::WriteFailed,
           "浏览历史记录文件已损坏，而且无法改名保留（" + WriteFailureReason(error) + "）。本次运行不记录浏览历史。");
      return;
    }
  }
  std::fprintf(stderr, "velnor: the damaged history store is kept as %s; a new one is started\n", aside.c_str());
  Open();
  if (damaged_) {  // not even a new store works here: history is off
    damaged_ = false;
    db_.reset();
    return;
  }
  ++change_count_;  // what was listed from the old store is gone
  Tell(Problem::MovedAside, "浏览历史记录文件已损坏，无法读取。已将它改名为“" +
                                utf8::MakeValid(aside.filename().string()) +
                                "”保留在原文件夹中，并开始记录新的浏览历史。");
}

void HistoryStore::SetProblemListener(ProblemListener listener) {
  listener_ = std::move(listener);
  if (!listener_) return;
  for (auto& [problem, message] : std::exchange(untold_, {})) listener_(problem, message);
}

void HistoryStore::Tell(Problem problem, const std::string& message) {
  if (listener_) {
    listener_(problem, message);
  } else if (untold_.size() < 8) {
    untold_.emplace_back(problem, message);
  }
}

std::string HistoryStore::FailureReason() const {
  switch (last_code_ & 0xFF) {
    case SQLITE_FULL: return WriteFailureReason(ENOSPC);
    case SQLITE_READONLY: return WriteFailureReason(last_system_error_ ? last_system_error_ : EROFS);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "文件正被另一个程序使用";
    default:
      return last_system_error_ ? WriteFailureReason(last_system_error_) : "数据库错误 " + std::to_string(last_code_);
  }
}

bool HistoryStore::Execute(const char* sql) {
  if (!db_) return false;
  const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) Failed(code, sql);
  return code == SQLITE_OK;
}

bool HistoryStore::Write(const std::function<bool()>& body) {
  if (!Ready()) return false;
  if (InTransaction(body)) return true;
  // Damage found by this write: the write goes to the new store instead.
  if (damaged_ && Ready() && InTransaction(body)) return true;
  if (Usable() && !damaged_) Tell(Problem::WriteFailed, "无法保存浏览历史记录：" + FailureReason() + "。");
  return false;
}

HistoryStore::~HistoryStore() = default;

void HistoryStore::CheckpointInBackground() {
  if (checkpoint_.valid() && checkpoint_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  checkpoint_ = std::async(std::launch::async, [file = file_] {
    sqlite3* db = nullptr;
    // A copy that fails loses nothing: the log keeps the visits, and the
    // next copy (or closing the store) tries again.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 3000);
      // (As a statement, so that the connection first reads the database and sees its log.)
      sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
  });
}

std::filesystem::path HistoryStore::DefaultFile() { return paths::DataDir() / "history.sqlite"; }

std::shared_ptr<HistoryStore> HistoryStore::Default() {
  static const std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>(DefaultFile());
  return store;
}

HistoryStore::Statement HistoryStore::Prepare(const char* sql) {
  if (!db_) return {};
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    Failed(code, sql);
    return {};
  }
  return Statement(this, statement);
}

void HistoryStore::Failed(int code, const char* what) {
  last_code_ = code;
  last_system_error_ = db_ ? sqlite3_system_errno(db_.get()) : 0;
  std::string message =
      "history store " + file_.string() + ": " + (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code));
  if (what) message += std::string(" (") + what + ")";
  if (IsDamage(code)) {
    message += "; the file is damaged and is moved aside";
    damaged_ = true;
    // Closing would copy the log into the damaged file: it is kept as found.
    if (db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();
  }
  ReportOnce(message);
}

bool HistoryStore::Change(Statement& statement) {
  const bool done = statement.Run();
  if (done && db_ && sqlite3_changes(db_.get()) > 0) ++change_count_;
  return done;
}

void HistoryStore::ReportOnce(const std::string& message) {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "velnor: %s\n", message.c_str());
}

bool HistoryStore::InTransaction(const std::function<bool()>& body) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  if (body() && Execute("COMMIT")) return true;
  if (db_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace velnor::platform
