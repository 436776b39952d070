#include "platform/profile/session_file.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/address/web_address.h"
#include "platform/base/file_errors.h"
#include "platform/base/utf8_text.h"

namespace velnor {

namespace {

constexpr std::string_view kMagic = "velnor-session 1";

// The new-tab page counts as blank: it holds nothing to bring back.
bool IsBlank(const std::string& address) {
  return address.empty() || address == "about:blank" || address == platform::address::kNewTabPageAddress;
}

// An address is one line of printable text.
bool FitsOnALine(std::string_view address) { return !platform::utf8::HasAsciiControl(address); }

bool StartsWith(std::string_view text, std::string_view prefix, std::string_view& rest) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  rest = text.substr(prefix.size());
  return true;
}

}  // namespace

SessionTabs RestorableTabs(const SessionTabs& tabs) {
  SessionTabs kept;
  for (int i = 0; i < static_cast<int>(tabs.addresses.size()); ++i) {
    if (IsBlank(tabs.addresses[static_cast<std::size_t>(i)])) continue;
    if (i <= tabs.front) kept.front = static_cast<int>(kept.addresses.size());
    kept.addresses.push_back(tabs.addresses[static_cast<std::size_t>(i)]);
  }
  return kept;
}

std::string FormatSession(const SessionRecord& record) {
  std::string text(kMagic);
  text += "\nended-normally ";
  text += record.ended_normally ? "1" : "0";
  text += "\nfront " + std::to_string(record.tabs.front) + "\n";
  for (const std::string& address : record.tabs.addresses)
    if (FitsOnALine(address)) text += "tab " + address + "\n";
  return text;
}

std::optional<SessionRecord> ParseSession(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  if (lines.empty() || lines.front() != kMagic) return std::nullopt;
  SessionRecord record;
  for (std::string_view line : lines) {
    std::string_view rest;
    if (StartsWith(line, "tab ", rest)) {
      if (!rest.empty() && FitsOnALine(rest)) record.tabs.addresses.emplace_back(rest);
    } else if (StartsWith(line, "front ", rest)) {
      std::from_chars(rest.data(), rest.data() + rest.size(), record.tabs.front);
    } else if (StartsWith(line, "ended-normally ", rest)) {
      record.ended_normally = rest == "1";
    }
  }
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
  g_clear_error(&failure);
  return false;
}

std::optional<SessionRecord> ReadSessionFile(const std::filesystem::path& file) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return std::nullopt;
  auto record = ParseSession(std::string_view(contents, length));
  g_free(contents);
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
