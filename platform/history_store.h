#pragma once
// The browsing history: one row per visit of a top-level page (address,
// title, time, host) in SQLite at $XDG_DATA_HOME/velnor/history.sqlite.
//
// The browser control records each completed top-level page and updates the
// title when it arrives after the page completed; start-up expires visits
// older than the configured number of days; the History folder reads it.
//
// A store that cannot be opened, or turns out to be damaged, is left as it
// is on disk: it is never deleted or rewritten. Every call then does nothing
// and queries answer empty, the rest of the browser works on, and the problem
// is reported once on standard error.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace velnor::platform {

using TimePoint = std::chrono::system_clock::time_point;
std::int64_t ToMicroseconds(TimePoint time);

class HistoryStore {
 public:
  // Addresses longer than this are not kept (they could not be shown as
  // history items, whose size is bounded).
  static constexpr std::size_t kMaxUrlBytes = 32 * 1024;
  // Titles are cut to this many bytes, at a character boundary.
  static constexpr std::size_t kMaxTitleBytes = 2 * 1024;
  static constexpr int kDefaultDaysToKeep = 20;
  // Pages of the write-ahead log after which it is copied into the database.
  static constexpr int kCheckpointPages = 1000;

  // Opens (creating when missing) the store at `file`. Never throws.
  explicit HistoryStore(std::filesystem::path file);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // The store of the current user, opened when first asked for.
  static std::shared_ptr<HistoryStore> Default();
  static std::filesystem::path DefaultFile();

  // False when the store could not be opened or was found damaged.
  bool Usable() const { return db_ != nullptr; }

  // A completed top-level page. Addresses that are not pages worth
  // remembering (empty, about:, data:, javascript:, blob:, too long, or
  // holding control characters) are ignored.
  void RecordVisit(std::string_view url, std::string_view title, TimePoint when);
  // The title of the latest visit of `url`, when it arrives after the page.
  void UpdateTitle(std::string_view url, std::string_view title);
  // Drops visits from before the start of the local day `days` days before
  // `now` (0 keeps today only).
  void ExpireOlderThan(int days, TimePoint now = std::chrono::system_clock::now());
  // Deletes every visit; false when that failed (the visits may remain).
  bool DeleteAll();
  // Grows with every change to the visits, so a reader can tell whether
  // what it showed is still current.
  std::uint64_t ChangeCount() const { return change_count_; }

  // ---- Queries of the History folder; times in microseconds since the epoch.
  // The time of the newest visit before `limit`.
  std::optional<std::int64_t> NewestVisitBefore(std::int64_t limit);
  // The distinct hosts visited in [from, to); "" stands for local files.
  std::vector<std::string> HostsBetween(std::int64_t from, std::int64_t to);
  // Each address of `host` visited in [from, to) once, with the title and
  // time of its newest visit there.
  struct Page {
    std::string_view url;
    std::string_view title;
    std::int64_t time_us = 0;
  };
  void ForEachPageBetween(std::string_view host, std::int64_t from, std::int64_t to,
                          const std::function<void(const Page&)>& visit);
  // ---- Suggestions for the address box.
  struct Suggestion {
    std::string url;
    std::string title;
    bool operator==(const Suggestion&) const = default;
  };
  // Up to `limit` pages whose address or title holds every word of `typed`
  // (any letter case), the most visited and most recent first.
  std::vector<Suggestion> Suggest(std::string_view typed, int limit);

  // Number of visit rows (for tests and tools).
  std::int64_t VisitCount();
  // Waits for a copy of the log into the database that is running (for
  // tests and tools).
  void WaitForCheckpoint() {
    if (checkpoint_.valid()) checkpoint_.wait();
  }

  // The host a visit of `url` is filed under: the lower-case host name, or ""
  // for local files and addresses without a host.
  static std::string HostOf(std::string_view url);

 private:
  class Statement;
  struct DbCloser {
    void operator()(sqlite3* db) const noexcept;
  };

  Statement Prepare(const char* sql);
  // Runs a statement that changes visits; counts the change. False on failure.
  bool Change(Statement& statement);
  bool Change(Statement&& statement) { return Change(statement); }
  // Runs `body` in one transaction, kept only when it returns true.
  bool InTransaction(const std::function<bool()>& body);
  // Handles a failed step or prepare: damage makes the store unusable.
  void Failed(int code, const char* what);
  void ReportOnce(const std::string& message);
  // Copies the write-ahead log into the database on another thread, unless
  // a copy is running already.
  void CheckpointInBackground();

  std::filesystem::path file_;
  std::unique_ptr<sqlite3, DbCloser> db_;
  bool reported_ = false;
  std::uint64_t change_count_ = 0;
  // The running copy of the log; waited for before the store closes.
  std::future<void> checkpoint_;
};

}  // namespace velnor::platform
