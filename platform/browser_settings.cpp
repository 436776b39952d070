/*
 * Keeps the start page, the history length and the list of typed addresses under the current
 * user's registry keys. Each function opens its key afresh, so the calls share no state in memory.
 * A key that cannot be opened is handled in different ways: WriteStartPage and WriteHistoryDays
 * throw, the two readers answer with an empty string or the default, and the typed-address
 * functions return quietly.
 */
#include "platform/browser_settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/registry.h"

namespace velnor::browser_settings {

using platform::HKEY_CURRENT_USER;
using platform::RegistryValue;
using platform::TRegistry;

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

int ReadHistoryDays() noexcept {
  try {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(kUrlHistoryKey)) return kDefaultHistoryDays;
    auto value = registry.ReadValue(kDaysToKeepValue);
    if (!value || value->type != platform::REG_DWORD || value->data.size() != 4) return kDefaultHistoryDays;
    std::uint32_t days = 0;
    // The lowest byte is stored first, so the bytes are joined from the last one down: 2C 01 00 00
    // gives 0x12C, which is 300.
    for (int i = 3; i >= 0; --i) days = (days << 8) | value->data[static_cast<std::size_t>(i)];
    // Capped while still unsigned: 0xFFFFFFFF gives 999, whereas casting first would make it -1.
    return static_cast<int>(std::min<std::uint32_t>(days, 999));
  } catch (...) {
    return kDefaultHistoryDays;
  }
}

void WriteHistoryDays(int days) {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kUrlHistoryKey, true)) throw platform::RegistryError("cannot open " + std::string(kUrlHistoryKey));
  RegistryValue value;
  value.name = kDaysToKeepValue;
  value.type = platform::REG_DWORD;
  const auto bits = static_cast<std::uint32_t>(std::clamp(days, 0, 999));
  value.data = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  registry.WriteValue(value);
}

void RecordTypedUrl(const std::string& address) {
  if (address.empty()) return;
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kTypedUrlsKey, true)) return;
  // The new address leads and the older ones follow, renumbered and without a second copy of it:
  // with room for three, typing b when the names yield a, b, c gives b, a, c as url1 to url3.
  std::vector<RegistryValue> values{RegistryValue{"url1", platform::REG_SZ, address, {}}};
  for (const auto& name : registry.GetValueNames()) {
    if (values.size() >= static_cast<std::size_t>(kMaxTypedUrls)) break;
    auto value = registry.ReadValue(name);
    auto text = value ? value->AsString() : std::nullopt;
    if (!text || *text == address) continue;
    values.push_back(RegistryValue{"url" + std::to_string(values.size() + 1), platform::REG_SZ, *text, {}});
  }
  // One write: a failure leaves the list as it was.
  registry.ReplaceValues(values);
}

void ClearTypedUrls() {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kTypedUrlsKey, false)) return;
  registry.ReplaceValues({});
}

}  // namespace velnor::browser_settings
