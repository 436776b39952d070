#include "main/session_bridge.h"

#include <algorithm>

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
  }
  return tabs;
}

void SessionBridge::Reopen(const SessionTabs& kept) {
  const SessionTabs restorable = RestorableTabs(kept);
  if (restorable.addresses.empty()) return;
  // New tabs go after the one in front, so it keeps its place.
  const int first = tabs_.front() + 1;
  tabs_.open(restorable.addresses);
  // A tab that could not be made leaves the others fewer places on.
  tabs_.show(std::min(first + restorable.front, tabs_.count() - 1));
}

}  // namespace velnor
