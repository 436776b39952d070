#pragma once
// The tabs closed in this run, for Ctrl+Shift+T: their addresses and what
// they are kept with (title, back/forward list), the last closed last, at
// most a bounded number (the oldest go first).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/session_file.h"

namespace velnor {

class ClosedTabList {
 public:
  static constexpr std::size_t kKept = 25;

  // A tab showing `address` closed. A tab that showed nothing (blank, or
  // about:blank) leaves nothing to reopen.
  void Remember(const std::string& address, TabDetails details = {});
  struct Closed {
    std::string address;
    TabDetails details;
  };
  // The tab closed last, taken off the list; none when no tab is left to
  // reopen.
  std::optional<Closed> TakeLastTab();
  std::optional<std::string> TakeLast() {
    auto last = TakeLastTab();
    return last ? std::optional<std::string>(std::move(last->address)) : std::nullopt;
  }
  const std::vector<std::string>& Addresses() const { return addresses_; }

 private:
  std::vector<std::string> addresses_;
  std::vector<TabDetails> details_;  // one for each address
};

}  // namespace velnor
