/*
 * Keeps closed tabs as a stack in two parallel vectors, so every push, trim and pop touches both
 * and one index means the same tab in either.
 */
#include "main/closed_tabs.h"

#include <utility>

#include "main/browser_text.h"

namespace velnor {

void ClosedTabList::Remember(const std::string& address, TabDetails details) {
  if (IsBlankAddress(address) || address == "about:blank") return;
  addresses_.push_back(address);
  details_.push_back(std::move(details));
  // One call adds one entry, so one erase restores the bound.
  if (addresses_.size() > kKept) {
    addresses_.erase(addresses_.begin());
    details_.erase(details_.begin());
  }
}

std::optional<ClosedTabList::Closed> ClosedTabList::TakeLastTab() {
  if (addresses_.empty()) return std::nullopt;
  Closed last{std::move(addresses_.back()), std::move(details_.back())};
  addresses_.pop_back();
  details_.pop_back();
  return last;
}

}  // namespace velnor
