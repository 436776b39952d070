#pragma once
// The open tabs of a run, kept in the profile so that they can be offered
// back after a crash or reopened at every start, and the rules of what a new
// start does with them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct SessionTabs {
  std::vector<std::string> addresses;  // in tab order
  int front = 0;                       // the tab in front
  bool operator==(const SessionTabs&) const = default;
};

struct SessionRecord {
  SessionTabs tabs;
  bool ended_normally = false;  // the run that wrote it closed its window
};

// The tabs worth opening again: those that show a page (not blank ones, nor
// the new-tab page); the front one is the same tab, or the nearest one
// before it that stays.
SessionTabs RestorableTabs(const SessionTabs& tabs);

std::string FormatSession(const SessionRecord& record);
// Null when the text is not a session; unknown lines are skipped, and an
// address that could break the format is left out.
std::optional<SessionRecord> ParseSession(std::string_view text);

// Replaces the file in one step, never leaving a half-written one. False
// with the reason when it cannot.
bool WriteSessionFile(const std::filesystem::path& file, const SessionRecord& record, std::string& error);
// Null when the file is missing or is not a session.
std::optional<SessionRecord> ReadSessionFile(const std::filesystem::path& file);

// What a start does with the tabs of the run before it.
struct SessionStart {
  std::optional<SessionTabs> reopen;  // open these at once
  std::optional<SessionTabs> offer;   // offer these back, on the bar
};
// `last`: what the run before wrote; `earlier_offer`: tabs offered at a start
// before and not answered yet; `reopen_always`: the setting to reopen the
// last tabs at every start.
SessionStart DecideSessionStart(const std::optional<SessionRecord>& last,
                                const std::optional<SessionTabs>& earlier_offer, bool reopen_always);

}  // namespace velnor
