#pragma once
// Between the window's tabs and the session kept of them: the open tabs as
// the session keeps them, and kept tabs opened again as tabs.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/session_file.h"

namespace velnor {

class SessionBridge {
 public:
  // What the bridge reads of the window's tabs and asks of them.
  struct Tabs {
    std::function<int()> count;
    std::function<int()> front;
    // The address tab `index` is kept with; none when it holds no browser.
    std::function<std::optional<std::string>(int index)> address;
    // What tab `index` is kept with besides its address (may be left unset).
    std::function<TabDetails(int index)> details;
    // Opens `tabs` in tabs of their own right after the tab in front, in
    // their order, each with its details.
    std::function<void(const SessionTabs& tabs)> open;
    // Brings tab `index` to the front.
    std::function<void(int index)> show;
  };

  explicit SessionBridge(Tabs tabs) : tabs_(std::move(tabs)) {}

  // Every tab that holds a browser, in tab order, and which of them is in front.
  SessionTabs Now() const;
  // Opens the tabs of `kept` worth opening again (not the blank ones, and
  // only an address the address box would open, as it would open it) after
  // the tab in front, with the one that was in front (or the nearest kept
  // one before it) in front. Nothing happens when none is worth it.
  void Reopen(const SessionTabs& kept);

 private:
  Tabs tabs_;
};

}  // namespace velnor
