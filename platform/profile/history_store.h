#pragma once
// The browsing history: one row per visit of a top-level page (address,
// title, time, host) in SQLite at $XDG_DATA_HOME/velnor/history.sqlite.
//
// The browser control records each completed top-level page and updates the
// title when it arrives after the page completed; start-up expires visits
// older than the configured number of days; the History folder reads it.
//
// A store found damaged (when opened or at any later read or write) is moved
// aside, never deleted: renamed to "history.sqlite.damaged-<time>" beside
// it, and an empty store takes its place; the user is told once. A store
// that cannot be opened for another reason is left as it is: every call then
// does nothing and queries answer empty, and the rest of the browser works on.
// A write that fails (a full disk) is told to the user every time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

  const std::filesystem::path& File() const { return file_; }
  // False when the store could not be opened (or a damaged one could not be
  // moved aside).
  bool Usable() const { return db_ != nullptr; }

  // What the user is told about, in Chinese: a damaged store moved aside, a
  // write that failed.
  enum class Problem { MovedAside, WriteFailed };
  using ProblemListener = std::function<void(Problem problem, const std::string& message)>;
  // Problems found before a listener is set (when the store opened) are told
  // to it as it is set; a null listener only stops the telling.
  void SetProblemListener(ProblemListener listener);

  // A completed top-level page. Addresses that are not pages worth
  // remembering (empty, about:, data:, javascript:, blob:, too long, or
  // holding control characters) are ignored. False when the visit was to be
  // kept and could not be written.
  bool RecordVisit(std::string_view url, std::string_view title, TimePoint when);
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

  // ---- The new-tab page.
  struct Site {
    std::string host;   // as HostOf gives it
    std::string url;    // the site's most visited page
    std::string title;  // that page's title
    std::int64_t visits = 0;
    bool operator==(const Site&) const = default;
  };
  // Up to `limit` web sites (http, https) by their visits, most first, none
  // the user hid. Reads the best pages only, so it stays quick however long
  // the history is.
  std::vector<Site> MostVisitedSites(int limit);
  // Keeps `host` off MostVisitedSites from now on, across restarts. False
  // when that could not be written.
  bool HideSite(std::string_view host);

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

  // Opens the file (creating it) and sets up the tables; a damaged file
  // leaves `damaged_` set.
  void Open();
  // Moves a damaged store aside and opens an empty one in its place, once
  // nothing holds the old one any more. True when the store is usable.
  bool Ready();
  void MoveAside();
  // Runs a statement without results, or tells why it failed.
  bool Execute(const char* sql);
  // Runs a write; a store found damaged meanwhile is moved aside and the
  // write tried once more on the new one. Failures are told.
  bool Write(const std::function<bool()>& body);
  void Tell(Problem problem, const std::string& message);
  // The last failure in words for the user.
  std::string FailureReason() const;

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
  bool damaged_ = false;
  // Statements alive: the old file can be moved only once none is.
  int open_statements_ = 0;
  // The last failure: an SQLite result code and the system error behind it.
  int last_code_ = 0;
  int last_system_error_ = 0;
  ProblemListener listener_;
  std::vector<std::pair<Problem, std::string>> untold_;
  std::uint64_t change_count_ = 0;
  // The running copy of the log; waited for before the store closes.
  std::future<void> checkpoint_;
};

}  // namespace velnor::platform
