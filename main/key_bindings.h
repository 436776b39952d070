#pragma once
// The browser's keyboard shortcuts, in one table, apart from any widget.
#include <gdk/gdk.h>

#include <optional>
#include <vector>

namespace velnor {

enum class KeyCommand {
  kNewTab,
  kCloseTab,
  kReopenClosedTab,
  kNextTab,
  kPreviousTab,
  kTabNumber,  // the tab given by the binding's number, 1 to 8
  kLastTab,
  kFocusAddress,
  kFind,
  kRefresh,
  kCompleteRefresh,
  kBack,
  kForward,
  kStop,
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kAddFavorite,
  kViewSource,
  kPrint,
  kLeaveFullScreen,  // a page's full screen
};

struct KeyBinding {
  guint keyval;
  GdkModifierType modifiers;  // exactly these of Ctrl, Shift and Alt
  KeyCommand command;
  int number = 0;  // for kTabNumber
};

// Keys the window takes before the page or field with the focus; a page
// that wants any other key gets it first.
bool IsReservedForTheBrowser(KeyCommand command);

const std::vector<KeyBinding>& KeyBindings();

struct BoundCommand {
  KeyCommand command;
  int number = 0;
  bool operator==(const BoundCommand&) const = default;
};
// The command a key press stands for, if any. Letter case, the keypad's
// own keys and modifiers other than Ctrl, Shift and Alt do not count.
std::optional<BoundCommand> CommandForKey(guint keyval, GdkModifierType state);

// The tab a tab key brings to the front, with `count` tabs and tab `active`
// in front: the next and previous wrap around, a number beyond the tabs
// does nothing. -1 for none, and for a command that is no tab key.
int TabForKey(const BoundCommand& bound, int active, int count);

}  // namespace velnor
