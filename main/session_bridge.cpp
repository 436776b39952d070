#include "main/session_bridge.h"

#include <algorithm>

#include "main/browser_text.h"

namespace velnor {

SessionTabs SessionBridge::Now() const {
  SessionTabs tabs;
  const int count = tabs_.count();
  const int front = tabs_.front();
  for (int i = 0; i < count; ++i) {
    std::optional<std::string> address = tabs_.address(i);
    if (!address) continue;
    if (i == front) tabs.front = static_cast<int>(tabs.addresses.size());
    tabs.addresses.push_back(std::move(*address));
    if (tabs_.details) tabs.details.push_back(tabs_.details(i));
  }
  return tabs;
}

namespace {

// The kept session is outside input: what it asks to open is taken as a
// typed address would be, and a script is no tab at all.
SessionTabs OpenableTabs(const SessionTabs& kept) {
  SessionTabs openable;
  for (std::size_t i = 0; i < kept.addresses.size(); ++i) {
    const TypedAddress target = ResolveTypedAddress(kept.addresses[i]);
    if (target.kind != TypedAddress::Kind::Open) continue;
    if (static_cast<int>(i) <= kept.front) openable.front = static_cast<int>(openable.addresses.size());
    openable.addresses.push_back(target.address);
    if (!kept.details.empty()) openable.details.push_back(kept.DetailsOf(i));
  }
  return openable;
}

}  // namespace

void SessionBridge::Reopen(const SessionTabs& kept) {
  const SessionTabs restorable = OpenableTabs(RestorableTabs(kept));
  if (restorable.addresses.empty()) return;
  // New tabs go after the one in front, so it keeps its place.
  const int first = tabs_.front() + 1;
  tabs_.open(restorable);
  // A tab that could not be made leaves the others fewer places on.
  tabs_.show(std::min(first + restorable.front, tabs_.count() - 1));
}

}  // namespace velnor
