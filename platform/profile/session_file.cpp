/*
 * Turns a run's open tabs into line-based text and back, keeps that text in one file, and decides
 * what a new start does with it. A record goes out through FormatSession and replaces the file in
 * one step; it comes back through a capped read and ParseSession, which checks the lines again.
 * Both directions share the same line prefixes and limits, so a change on one side needs its match
 * on the other. DecideSessionStart touches no file: it weighs the parsed record against an earlier
 * offer and fills at most one of `reopen` and `offer`.
 */
#include "platform/profile/session_file.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"
#include "platform/profile/page_history.h"

namespace velnor {

namespace {

// The first line of a file must equal this exactly, so changing it makes ParseSession refuse the
// files already written.
constexpr std::string_view kMagic = "velnor-session 1";

bool IsBlank(const std::string& address) { return address.empty() || address == "about:blank"; }

// An address is one line of printable text.
bool FitsOnALine(std::string_view address) { return !platform::utf8::HasAsciiControl(address); }

// `rest` is set only on a match, and is a view into the caller's text rather than a copy.
bool StartsWith(std::string_view text, std::string_view prefix, std::string_view& rest) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  rest = text.substr(prefix.size());
  return true;
}

}  // namespace

SessionTabs RestorableTabs(const SessionTabs& tabs) {
  SessionTabs kept;
  for (int i = 0; i < static_cast<int>(tabs.addresses.size()); ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (IsBlank(tabs.addresses[index])) continue;
    // Up to the old front tab, the new front follows the place the next kept tab will take. With
    // A, blank, B and front 1, A sets it to 0, the blank is skipped and B lies past the front, so
    // A ends up in front; with front 2, B sets it to 1.
    if (i <= tabs.front) kept.front = static_cast<int>(kept.addresses.size());
    kept.addresses.push_back(tabs.addresses[index]);
    // Details stay in step with the addresses, or stay absent altogether when the source has none.
    if (!tabs.details.empty()) kept.details.push_back(tabs.DetailsOf(index));
  }
  return kept;
}

std::string FormatSession(const SessionRecord& record) {
  std::string text(kMagic);
  text += "\nended-normally ";
  text += record.ended_normally ? "1" : "0";
  text += "\nfront " + std::to_string(record.tabs.front) + "\n";
  for (std::size_t i = 0; i < record.tabs.addresses.size(); ++i) {
    const std::string& address = record.tabs.addresses[i];
    if (!FitsOnALine(address)) continue;
    text += "tab " + address + "\n";
    // What a tab has besides its address follows it; older browsers skip it.
    const TabDetails details = record.tabs.DetailsOf(i);
    // A title over the limit is dropped whole, not cut, which matches what the parser accepts.
    if (!details.title.empty() && FitsOnALine(details.title) && details.title.size() <= kTabTitleByteLimit)
      text += "title " + details.title + "\n";
    if (details.pinned) text += "pinned 1\n";
    if (!details.history.empty() && details.history.size() <= kTabHistoryByteLimit) {
      // The history is arbitrary bytes; base64 from GLib has no line breaks, so it fits on one
      // line.
      GCharPtr encoded(
          g_base64_encode(reinterpret_cast<const guchar*>(details.history.data()), details.history.size()));
      text += "history ";
      text += encoded.get();
      text += "\n";
    }
  }
  return text;
}

namespace {

// The length is checked before anything is decoded. For the limit of 524288 bytes the bound is
// 174762 * 4 + 4 = 699052 characters, just what base64 needs for that many bytes. Any failure
// gives an empty history, and the tab keeps its address.
std::string DecodedHistory(std::string_view encoded) {
  // Base64 is a third longer than what it holds.
  if (encoded.size() > kTabHistoryByteLimit / 3 * 4 + 4) return {};
  // GLib wants a null-terminated string, which a view into the middle of the file's text is not.
  const std::string text(encoded);
  gsize length = 0;
  GCharPtr decoded(reinterpret_cast<gchar*>(g_base64_decode(text.c_str(), &length)));
  if (!decoded || length == 0) return {};
  std::string history(decoded.get(), length);
  return IsReopenableHistory(history) ? history : std::string{};
}

}  // namespace

std::optional<SessionRecord> ParseSession(std::string_view text, SessionProblem* problem) {
  // Without a line break `first_end` is npos and the whole text is compared, so the bare first
  // line alone is a valid session with no tabs. The loop below meets this line again and skips it
  // as unknown.
  const auto first_end = text.find('\n');
  if (text.substr(0, first_end) != kMagic) {
    if (problem) *problem = SessionProblem::kDamaged;
    return std::nullopt;
  }
  SessionRecord record;
  bool tab_taken = false;  // the details that follow belong to the last tab
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a line break is still read; the text is then empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    std::string_view rest;
    if (StartsWith(line, "tab ", rest)) {
      // Cleared before the checks, so that the title, pin and history lines after a rejected
      // address are skipped instead of landing on the tab before it.
      tab_taken = false;
      if (rest.empty() || !FitsOnALine(rest)) continue;
      // Reading stops at the 501st usable address. FormatSession writes the front and
      // ended-normally lines ahead of the tabs, so those have been read by then.
      if (record.tabs.addresses.size() >= kSessionTabLimit) {
        if (problem) *problem = SessionProblem::kTooManyTabs;
        break;
      }
      record.tabs.addresses.emplace_back(rest);
      // One entry for each address, so that details.back() is the entry of the tab just added.
      record.tabs.details.emplace_back();
      tab_taken = true;
    } else if (tab_taken && StartsWith(line, "title ", rest)) {
      if (FitsOnALine(rest) && rest.size() <= kTabTitleByteLimit) record.tabs.details.back().title = rest;
    } else if (tab_taken && StartsWith(line, "pinned ", rest)) {
      record.tabs.details.back().pinned = rest == "1";
    } else if (tab_taken && StartsWith(line, "history ", rest)) {
      record.tabs.details.back().history = DecodedHistory(rest);
    } else if (StartsWith(line, "front ", rest)) {
      // Text that is no number, or one too large for an int, leaves `front` at its default 0.
      std::from_chars(rest.data(), rest.data() + rest.size(), record.tabs.front);
    } else if (StartsWith(line, "ended-normally ", rest)) {
      record.ended_normally = rest == "1";
    }
  }
  // With no tabs the count less one would be -1, and std::clamp needs an upper bound no lower than
  // the lower one. With three tabs, a stored front of 7 becomes 2 and -1 becomes 0.
  const int last = std::max(0, static_cast<int>(record.tabs.addresses.size()) - 1);
  record.tabs.front = std::clamp(record.tabs.front, 0, last);
  return record;
}

bool WriteSessionFile(const std::filesystem::path& file, const SessionRecord& record, std::string& error) {
  const std::string text = FormatSession(record);
  GError* failure = nullptr;
  // Written to a new file that then replaces the old one, synced first.
  if (g_file_set_contents_full(
          file.c_str(), text.data(), static_cast<gssize>(text.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600,
          &failure))
    return true;
  // Said to the user: the common causes in their words, the rest as the system put it.
  if (failure && failure->domain == G_FILE_ERROR && failure->code == G_FILE_ERROR_NOSPC) {
    error = platform::WriteFailureReason(ENOSPC);
  } else if (failure && failure->domain == G_FILE_ERROR && failure->code == G_FILE_ERROR_ROFS) {
    error = platform::WriteFailureReason(EROFS);
  } else if (failure && failure->domain == G_FILE_ERROR &&
             (failure->code == G_FILE_ERROR_ACCES || failure->code == G_FILE_ERROR_PERM)) {
    error = platform::WriteFailureReason(EACCES);
  } else {
    error = failure ? failure->message : "原因不明";
  }
  // Comes after the message was copied into `error`, since clearing frees it.
  g_clear_error(&failure);
  return false;
}

// When the file cannot be opened, `problem` keeps whatever the caller put there.
std::optional<SessionRecord> ReadSessionFile(const std::filesystem::path& file, SessionProblem* problem) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(file, unknown);
  // One byte more than the limit is asked for, so a full buffer proves the file is too big without
  // reading the rest of it.
  std::string text(unknown ? kSessionByteLimit + 1 : std::min<std::uintmax_t>(size, kSessionByteLimit) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  SessionProblem found = SessionProblem::kNone;
  if (text.size() > kSessionByteLimit) {
    // Only what is within the limit, up to its last whole line.
    found = SessionProblem::kTooBig;
    // A line cut by the limit is dropped whole, so no shortened address is taken for a real one.
    // Without any line break nothing is left, and ParseSession then reports the text as damaged.
    text.resize(text.rfind('\n', kSessionByteLimit) == std::string::npos ? 0 : text.rfind('\n', kSessionByteLimit));
  }
  // kTooBig stands unless the parser finds a problem of its own, which replaces it.
  auto record = ParseSession(text, &found);
  if (problem) *problem = found;
  return record;
}

SessionStart DecideSessionStart(const std::optional<SessionRecord>& last,
                                const std::optional<SessionTabs>& earlier_offer, bool reopen_always) {
  SessionStart start;
  std::optional<SessionTabs> tabs;
  if (last) {
    SessionTabs kept = RestorableTabs(last->tabs);
    if (!kept.addresses.empty()) tabs = std::move(kept);
  }
  // After a normal end an earlier offer is let go, whether or not tabs are reopened. After a crash
  // that left only blank tabs, an earlier offer of three tabs is used again.
  if (last && last->ended_normally) {
    if (reopen_always) start.reopen = tabs;
    return start;
  }
  // A crash, or no record at all (a run that crashed before its first
  // write): a run that crashed with nothing worth opening again leaves an
  // earlier offer standing.
  if (!tabs) tabs = earlier_offer;
  if (reopen_always) {
    start.reopen = tabs;
  } else {
    start.offer = tabs;
  }
  return start;
}

}  // namespace velnor
