/*
 * Reads and writes the browser's settings as values under HKEY_CURRENT_USER. Each call opens a
 * TRegistry of its own and keeps nothing here afterwards. Numbers pass through ReadDword, which
 * turns any failure into "unset" so that the caller can use its default, and WriteDword, which
 * throws. Typed addresses form a numbered list that is rewritten as a whole.
 */
#include "platform/registry/browser_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/registry/registry.h"

namespace velnor::browser_settings {

using platform::HKEY_CURRENT_USER;
using platform::RegistryValue;
using platform::TRegistry;

// A missing key and a missing value both give "", while a value that is not text makes ReadString
// throw.
std::string ReadStartPage() {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(kMainKey)) return "";
  return registry.ReadString(kStartPageValue);
}

void WriteStartPage(const std::string& address) {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kMainKey, true)) throw platform::RegistryError("cannot open " + std::string(kMainKey));
  registry.WriteString(kStartPageValue, address);
}

namespace {

std::optional<std::uint32_t> ReadDword(const char* key, const char* name) noexcept {
  try {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(key)) return std::nullopt;
    auto value = registry.ReadValue(name);
    // A value of another type or length counts as unset.
    if (!value || value->type != platform::REG_DWORD || value->data.size() != 4) return std::nullopt;
    std::uint32_t bits = 0;
    // The lowest byte is stored first, so the loop starts from the highest: the bytes 14 00 00 00
    // (hex) give 20.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | value->data[static_cast<std::size_t>(i)];
    return bits;
  } catch (...) {
    return std::nullopt;
  }
}

void WriteDword(const char* key, const char* name, std::uint32_t bits) {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(key, true)) throw platform::RegistryError("cannot open " + std::string(key));
  RegistryValue value;
  value.name = name;
  value.type = platform::REG_DWORD;
  // The same byte order ReadDword expects: 300 is stored as 2C 01 00 00 (hex).
  value.data = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  registry.WriteValue(value);
}

}  // namespace

int ReadHistoryDays() noexcept {
  const auto days = ReadDword(kUrlHistoryKey, kDaysToKeepValue);
  // Limited while still unsigned, so 0xFFFFFFFF becomes 999 and not a negative number. A stored 0
  // stays 0.
  return days ? static_cast<int>(std::min<std::uint32_t>(*days, 999)) : kDefaultHistoryDays;
}

void WriteHistoryDays(int days) {
  // Clamped before the cast, which would turn a negative number into a huge one; -5 is stored as
  // 0.
  WriteDword(kUrlHistoryKey, kDaysToKeepValue, static_cast<std::uint32_t>(std::clamp(days, 0, 999)));
}

bool ReadReopenTabs() noexcept { return ReadDword(kVelnorKey, kReopenTabsValue).value_or(0) != 0; }

void WriteReopenTabs(bool reopen) { WriteDword(kVelnorKey, kReopenTabsValue, reopen ? 1 : 0); }

int ReadSleepTabsAfterSeconds() noexcept {
  const auto seconds = ReadDword(kVelnorKey, kSleepTabsAfterValue);
  // At most a week: the value is a DWORD, the timer's seconds an int.
  return seconds && *seconds > 0 ? static_cast<int>(std::min<std::uint32_t>(*seconds, 7 * 24 * 3600))
                                 : kDefaultSleepTabsAfterSeconds;
}

void WriteSleepTabsAfterSeconds(int seconds) {
  // The reader applies the range: a stored 0 comes back as the default, 1000000 as 604800.
  WriteDword(kVelnorKey, kSleepTabsAfterValue, static_cast<std::uint32_t>(seconds));
}

void RecordTypedUrl(const std::string& address) {
  if (address.empty()) return;
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kTypedUrlsKey, true)) return;
  // Read and rewritten in one update of the hive, so an address that another
  // window or a second start records meanwhile is not lost; a failure leaves
  // the list as it was.
  registry.Update([&address](std::vector<RegistryValue>& values) {
    // The new address goes in first, so a full list loses its last entry and not this one.
    std::vector<RegistryValue> kept{RegistryValue{"url1", platform::REG_SZ, address, {}}};
    for (const RegistryValue& value : values) {
      if (kept.size() >= static_cast<std::size_t>(kMaxTypedUrls)) break;
      const std::optional<std::string> text = value.AsString();
      if (!text || *text == address) continue;
      // The number comes from the place in the new list, which closes gaps: with a, b, c stored,
      // typing b gives url1 = b, url2 = a, url3 = c.
      kept.push_back(RegistryValue{"url" + std::to_string(kept.size() + 1), platform::REG_SZ, *text, {}});
    }
    values = std::move(kept);
  });
}

void ClearTypedUrls() {
  TRegistry registry(HKEY_CURRENT_USER);
  // Does not create the key merely to empty it.
  if (!registry.OpenKey(kTypedUrlsKey, false)) return;
  registry.ReplaceValues({});
}

}  // namespace velnor::browser_settings
