#pragma once
// The browser's settings that live in the user's registry hive, under the
// keys the platform's own browser used for them.
#include <string>

namespace velnor::browser_settings {

inline constexpr const char* kMainKey = "Software\\Microsoft\\Internet Explorer\\Main";
inline constexpr const char* kStartPageValue = "Start Page";
inline constexpr const char* kTypedUrlsKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
inline constexpr const char* kUrlHistoryKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Url History";
inline constexpr const char* kDaysToKeepValue = "DaysToKeep";
inline constexpr int kDefaultHistoryDays = 20;
inline constexpr int kMaxTypedUrls = 25;
// Velnor's own settings.
inline constexpr const char* kVelnorKey = "Software\\Velnor\\Browser";
inline constexpr const char* kReopenTabsValue = "ReopenTabsAtStart";
inline constexpr const char* kSleepTabsAfterValue = "SleepTabsAfterSeconds";
inline constexpr int kDefaultSleepTabsAfterSeconds = 30 * 60;

// The home page; "" when none is set. Throws when the hive cannot be read.
std::string ReadStartPage();
// Throws RegistryError when the value cannot be written.
void WriteStartPage(const std::string& address);

// Days a visit stays in the history; the default when unset or unreadable.
int ReadHistoryDays() noexcept;
void WriteHistoryDays(int days);

// Whether every start reopens the tabs of the run before; false when unset
// or unreadable.
bool ReadReopenTabs() noexcept;
void WriteReopenTabs(bool reopen);

// How long a tab stays in the background before it gives its page back, in
// seconds; the default when unset, unreadable or not positive.
int ReadSleepTabsAfterSeconds() noexcept;
void WriteSleepTabsAfterSeconds(int seconds);

// Records an address typed into the address box: it becomes url1, the
// others move down, a repeated address is not kept twice, at most 25 stay.
void RecordTypedUrl(const std::string& address);
// Removes every typed address.
void ClearTypedUrls();

}  // namespace velnor::browser_settings
