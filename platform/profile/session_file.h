#pragma once
// The open tabs of a run, kept in the profile so that they can be offered
// back after a crash or reopened at every start, and the rules of what a new
// start does with them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// What a tab is kept with besides its address.
struct TabDetails {
  std::string title;    // the page's whole title, one line
  bool pinned = false;  // the tab sits first and shows only its icon
  std::string history;  // the engine's serialised back/forward list (see page_history.h)
  bool operator==(const TabDetails&) const = default;
};

struct SessionTabs {
  std::vector<std::string> addresses;  // in tab order
  int front = 0;                       // the tab in front
  // One for each address, or none at all (a file of an older browser).
  std::vector<TabDetails> details;
  bool operator==(const SessionTabs&) const = default;
  TabDetails DetailsOf(std::size_t index) const { return index < details.size() ? details[index] : TabDetails{}; }
};

struct SessionRecord {
  SessionTabs tabs;
  bool ended_normally = false;  // the run that wrote it closed its window
};

// The tabs worth opening again: those that show a page (not blank ones);
// the front one is the same tab, or the nearest one before it that stays.
SessionTabs RestorableTabs(const SessionTabs& tabs);

// What a session file is read within: more bytes than this are not read, and
// tabs past the limit are left out. A history the engine could not keep
// whole is not kept either (the tab then opens at its address).
inline constexpr std::size_t kSessionByteLimit = 16 * 1024 * 1024;
inline constexpr std::size_t kSessionTabLimit = 500;
inline constexpr std::size_t kTabHistoryByteLimit = 512 * 1024;
inline constexpr std::size_t kTabTitleByteLimit = 4096;

// Why a session file was not read whole.
enum class SessionProblem { kNone, kDamaged, kTooBig, kTooManyTabs };

std::string FormatSession(const SessionRecord& record);
// Null when the text is not a session; unknown lines are skipped, and an
// address that could break the format is left out, as is a history that is
// not one of pages the browser may open again. Tabs past the limit are left
// out too, and `problem` (when given) says so.
std::optional<SessionRecord> ParseSession(std::string_view text, SessionProblem* problem = nullptr);

// Replaces the file in one step, never leaving a half-written one. False
// with the reason when it cannot.
bool WriteSessionFile(const std::filesystem::path& file, const SessionRecord& record, std::string& error);
// Null when the file is missing or is not a session. Reads at most
// kSessionByteLimit bytes; `problem` (when given) says what was wrong with a
// file that is there.
std::optional<SessionRecord> ReadSessionFile(const std::filesystem::path& file, SessionProblem* problem = nullptr);

// What a start does with the tabs of the run before it.
struct SessionStart {
  std::optional<SessionTabs> reopen;  // open these at once
  std::optional<SessionTabs> offer;   // offer these back, on the bar
  std::string trouble;                // what to tell the person of a file that was not read whole
};
// `last`: what the run before wrote; `earlier_offer`: tabs offered at a start
// before and not answered yet; `reopen_always`: the setting to reopen the
// last tabs at every start.
SessionStart DecideSessionStart(const std::optional<SessionRecord>& last,
                                const std::optional<SessionTabs>& earlier_offer, bool reopen_always);

}  // namespace velnor
