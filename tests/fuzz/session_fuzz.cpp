// The kept session, read from any bytes: at most the tab limit, details for
// every tab or none, every address one line, every kept history one the
// browser may open again, the front tab among the tabs; and what is read
// reads back the same once written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/base/utf8_text.h"
#include "platform/profile/page_history.h"
#include "platform/profile/session_file.h"

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "session: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The history check on its own, on the raw bytes.
  (void)velnor::IsReopenableHistory(text);
  const auto record = velnor::ParseSession(text);
  if (!record) return 0;
  const velnor::SessionTabs& tabs = record->tabs;
  if (tabs.addresses.size() > velnor::kSessionTabLimit) Fail("more tabs than the limit");
  if (!tabs.details.empty() && tabs.details.size() != tabs.addresses.size()) Fail("details out of step");
  if (!tabs.addresses.empty() && (tabs.front < 0 || tabs.front >= static_cast<int>(tabs.addresses.size())))
    Fail("front tab not among the tabs");
  for (const auto& address : tabs.addresses)
    if (address.empty() || velnor::platform::utf8::HasAsciiControl(address)) Fail("an address that is no line");
  for (const auto& details : tabs.details) {
    if (velnor::platform::utf8::HasAsciiControl(details.title)) Fail("a title that is no line");
    if (!details.history.empty() && !velnor::IsReopenableHistory(details.history)) Fail("a history kept unchecked");
  }
  const auto again = velnor::ParseSession(velnor::FormatSession(*record));
  if (!again || again->tabs.addresses != tabs.addresses || again->ended_normally != record->ended_normally)
    Fail("not read back the same");
  for (std::size_t i = 0; i < tabs.addresses.size(); ++i)
    if (again->tabs.DetailsOf(i) != tabs.DetailsOf(i)) Fail("details not read back the same");
  return 0;
}
