#include "main/closed_tabs.h"

#include <utility>

#include "main/browser_text.h"

namespace velnor {

void ClosedTabList::Remember(const std::string& address) {
  if (IsBlankAddress(address) || address == "about:blank") return;
  addresses_.push_back(address);
  if (addresses_.size() > kKept) addresses_.erase(addresses_.begin());
}

std::optional<std::string> ClosedTabList::TakeLast() {
  if (addresses_.empty()) return std::nullopt;
  std::string last = std::move(addresses_.back());
  addresses_.pop_back();
  return last;
}

}  // namespace velnor
