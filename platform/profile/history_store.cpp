#include "platform/profile/history_store.h"

#include <glib.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/address/web_address.h"
#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/local_days.h"
#include "platform/profile/paths.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform {

std::int64_t ToMicroseconds(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

// One prepared statement. An empty statement (the store is unusable or the
// prepare failed) binds and steps as a no-op that yields no rows.
class HistoryStore::Statement {
 public:
  Statement() = default;
  Statement(HistoryStore* store, sqlite3_stmt* statement) : store_(store), statement_(statement) {
    ++store_->open_statements_;
  }
  Statement(Statement&& other) noexcept
      : store_(other.store_), statement_(std::exchange(other.statement_, nullptr)) {}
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

// How many of the best-scored pages the quick pass of a suggestion looks at.
constexpr int kQuickSuggestionRows = 3000;

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool WorthKeeping(std::string_view url) {
  if (url.empty() || url.size() > HistoryStore::kMaxUrlBytes) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  if (!utf8::IsValid(url)) return false;
  return address::LeadsSomewhere(address::SchemeKindOf(url));
}

// Valid UTF-8 of at most kMaxTitleBytes, cut at a character boundary.
std::string BoundedTitle(std::string_view title) {
  std::string valid = utf8::MakeValid(title);
  valid.resize(utf8::Truncate(valid, HistoryStore::kMaxTitleBytes).size());
  return valid;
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
                            (stored_version < 2 ? kFillPages : "") + "PRAGMA user_version=" +
                            std::to_string(kSchemaVersion) + "; COMMIT;";
  if (!Execute(setup.c_str())) {
    if (db_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (!damaged_) Tell(Problem::WriteFailed, "无法打开浏览历史记录：" + FailureReason() + "。本次运行不记录浏览历史。");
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
      Tell(Problem::WriteFailed, "浏览历史记录文件已损坏，而且无法改名保留（" + WriteFailureReason(error) +
                                     "）。本次运行不记录浏览历史。");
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
  Tell(Problem::MovedAside, "浏览历史记录文件已损坏，无法读取。已将它改名为“" + utf8::MakeValid(aside.filename().string()) +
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
    case SQLITE_FULL:
      return WriteFailureReason(ENOSPC);
    case SQLITE_READONLY:
      return WriteFailureReason(last_system_error_ ? last_system_error_ : EROFS);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "文件正被另一个程序使用";
    default:
      return last_system_error_ ? WriteFailureReason(last_system_error_)
                                : "数据库错误 " + std::to_string(last_code_);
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
  std::string message = "history store " + file_.string() + ": " +
                        (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code));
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

bool HistoryStore::RecordVisit(std::string_view url, std::string_view title, TimePoint when) {
  if (!WorthKeeping(url)) return true;
  const std::string bounded = BoundedTitle(title);
  const std::int64_t time_us = ToMicroseconds(when);
  return Write([&] {
    return Change(Prepare("INSERT INTO visits (url, title, visit_time, host) VALUES (?1, ?2, ?3, ?4)")
                      .Bind(1, url)
                      .Bind(2, bounded)
                      .Bind(3, time_us)
                      .Bind(4, HostOf(url))) &&
           Prepare("INSERT INTO pages (url, title, visit_count, last_visit, score) "
                   "VALUES (?1, ?2, 1, ?3, ?3 / 86400000000.0 + 1.0) "
                   "ON CONFLICT (url) DO UPDATE SET "
                   "title = CASE WHEN excluded.title <> '' THEN excluded.title ELSE title END, "
                   "visit_count = visit_count + 1, last_visit = MAX(last_visit, excluded.last_visit), "
                   "score = MAX(last_visit, excluded.last_visit) / 86400000000.0 + 1.0 * MIN(visit_count + 1, 30)")
               .Bind(1, url)
               .Bind(2, bounded)
               .Bind(3, time_us)
               .Run();
  });
}

void HistoryStore::UpdateTitle(std::string_view url, std::string_view title) {
  const std::string bounded = BoundedTitle(title);
  Write([&] {
    return Change(Prepare("UPDATE visits SET title = ?2 WHERE id = "
                          "(SELECT id FROM visits WHERE url = ?1 ORDER BY visit_time DESC, id DESC LIMIT 1)")
                      .Bind(1, url)
                      .Bind(2, bounded)) &&
           Prepare("UPDATE pages SET title = ?2 WHERE url = ?1").Bind(1, url).Bind(2, bounded).Run();
  });
}

void HistoryStore::ExpireOlderThan(int days, TimePoint now) {
  const LocalDate first_kept = AddDays(LocalDateOf(ToMicroseconds(now)), -std::max(days, 0));
  const std::int64_t limit = StartOfDay(first_kept);
  // A page last visited before the limit has no visit left.
  Write([&] {
    return Change(Prepare("DELETE FROM visits WHERE visit_time < ?1").Bind(1, limit)) &&
           Prepare("DELETE FROM pages WHERE last_visit < ?1").Bind(1, limit).Run();
  });
}

bool HistoryStore::DeleteAll() {
  return Ready() && InTransaction([&] {
    Statement visits = Prepare("DELETE FROM visits");
    return Change(visits) && Prepare("DELETE FROM pages").Run();
  });
}

std::optional<std::int64_t> HistoryStore::NewestVisitBefore(std::int64_t limit) {
  if (!Ready()) return std::nullopt;
  Statement newest = Prepare("SELECT MAX(visit_time) FROM visits WHERE visit_time < ?1");
  newest.Bind(1, limit);
  if (!newest.Step() || newest.IsNull(0)) return std::nullopt;
  return newest.Integer(0);
}

std::vector<std::string> HistoryStore::HostsBetween(std::int64_t from, std::int64_t to) {
  std::vector<std::string> hosts;
  if (!Ready()) return hosts;
  Statement query = Prepare("SELECT DISTINCT host FROM visits WHERE visit_time >= ?1 AND visit_time < ?2");
  query.Bind(1, from).Bind(2, to);
  while (query.Step()) hosts.emplace_back(query.Text(0));
  return hosts;
}

void HistoryStore::ForEachPageBetween(std::string_view host, std::int64_t from, std::int64_t to,
                                      const std::function<void(const Page&)>& visit) {
  if (!Ready()) return;
  // With MAX() as the only aggregate, SQLite takes the other columns from the
  // row that holds the maximum: the title is the newest visit's.
  Statement query = Prepare(
      "SELECT url, title, MAX(visit_time) FROM visits "
      "WHERE host = ?1 AND visit_time >= ?2 AND visit_time < ?3 GROUP BY url");
  query.Bind(1, host).Bind(2, from).Bind(3, to);
  while (query.Step()) visit(Page{query.Text(0), query.Text(1), query.Integer(2)});
}

namespace {

// A LIKE pattern that finds `word` anywhere, its own % and _ taken as themselves.
std::string ContainsPattern(const std::string& word) {
  std::string pattern = "%";
  for (char c : word) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

std::vector<HistoryStore::Suggestion> HistoryStore::Suggest(std::string_view typed, int limit) {
  std::vector<Suggestion> found;
  const std::vector<std::string> words = utf8::Words(typed);
  if (words.empty() || limit <= 0 || !Ready()) return found;
  // Every word in the address or the title, in any letter case.
  std::string holds_every_word;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    holds_every_word += (i ? " AND " : "") + std::string("(url LIKE ?") + n + " ESCAPE '\\' OR title LIKE ?" + n +
                        " ESCAPE '\\')";
  }
  const std::string limit_parameter = "?" + std::to_string(words.size() + 1);
  const auto run = [&](const std::string& sql, const std::string* match) {
    found.clear();
    Statement query = Prepare(sql.c_str());
    for (std::size_t i = 0; i < words.size(); ++i) query.Bind(static_cast<int>(i + 1), ContainsPattern(words[i]));
    query.Bind(static_cast<int>(words.size() + 1), std::int64_t{limit});
    if (match) query.Bind(static_cast<int>(words.size() + 2), *match);
    while (query.Step()) found.push_back(Suggestion{std::string(query.Text(0)), std::string(query.Text(1))});
  };
  // Words most pages hold are found among the best-scored pages at once.
  run("SELECT url, title FROM (SELECT url, title, score FROM pages ORDER BY score DESC LIMIT " +
          std::to_string(kQuickSuggestionRows) + ") WHERE " + holds_every_word + " ORDER BY score DESC LIMIT " +
          limit_parameter,
      nullptr);
  if (static_cast<int>(found.size()) >= limit) return found;
  // Rarer ones through the index of three-character pieces, which needs a
  // word of three characters or more; shorter words alone keep what the
  // best-scored pages gave.
  std::string pieces;
  for (const std::string& word : words) {
    if (g_utf8_strlen(word.c_str(), -1) < 3) continue;
    std::string quoted = "\"";
    for (char c : word) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    pieces += (pieces.empty() ? "" : " ") + quoted + "\"";
  }
  if (pieces.empty()) return found;
  run("SELECT url, title FROM pages WHERE id IN (SELECT rowid FROM pages_text WHERE pages_text MATCH ?" +
          std::to_string(words.size() + 2) + ") AND " + holds_every_word + " ORDER BY score DESC LIMIT " +
          limit_parameter,
      &pieces);
  return found;
}

std::int64_t HistoryStore::VisitCount() {
  if (!Ready()) return 0;
  Statement count = Prepare("SELECT COUNT(*) FROM visits");
  return count.Step() ? count.Integer(0) : 0;
}

std::string HistoryStore::HostOf(std::string_view url) { return address::HistoryHostOf(url); }

}  // namespace velnor::platform
