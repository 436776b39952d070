#pragma once
// The tabs closed in this run, for Ctrl+Shift+T: their addresses, the last
// closed last, at most a bounded number (the oldest go first).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velnor {

class ClosedTabList {
 public:
  static constexpr std::size_t kKept = 25;

  // A tab showing `address` closed. A tab that showed nothing (blank, or
  // about:blank) leaves nothing to reopen.
  void Remember(const std::string& address);
  // The address of the tab closed last, taken off the list; none when no
  // tab is left to reopen.
  std::optional<std::string> TakeLast();
  const std::vector<std::string>& Addresses() const { return addresses_; }

 private:
  std::vector<std::string> addresses_;
};

}  // namespace velnor
