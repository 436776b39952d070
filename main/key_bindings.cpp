/*
 * Turns a key press into a command by folding its key value, masking its modifiers and searching
 * one constant table. The window's KeyPressed calls CommandForKey first, then asks
 * IsReservedForTheBrowser whether the focused control is offered the key before the command runs.
 * TabForKey later turns a tab command into an index for ShowTab, which ignores -1. A table row
 * must use the folded key value that Plain returns, or no press can match it.
 */
#include "main/key_bindings.h"

namespace velnor {

namespace {

constexpr auto kNone = static_cast<GdkModifierType>(0);
constexpr GdkModifierType kCtrl = GDK_CONTROL_MASK;
constexpr GdkModifierType kAlt = GDK_MOD1_MASK;
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// One key for the keypad's and the shifted forms of the same key.
guint Plain(guint keyval) {
  switch (keyval) {
    // GTK reports Shift+Tab as this key value; with Shift still in the state, the press matches
    // the Ctrl+Shift row of Tab.
    case GDK_KEY_ISO_Left_Tab: return GDK_KEY_Tab;
    case GDK_KEY_KP_Add:
    case GDK_KEY_plus: return GDK_KEY_equal;
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_underscore: return GDK_KEY_minus;
    case GDK_KEY_KP_0: return GDK_KEY_0;
    case GDK_KEY_KP_Page_Up: return GDK_KEY_Page_Up;
    case GDK_KEY_KP_Page_Down: return GDK_KEY_Page_Down;
    case GDK_KEY_KP_Left: return GDK_KEY_Left;
    case GDK_KEY_KP_Right: return GDK_KEY_Right;
    // Shift or Caps Lock delivers "T" for the T key; lowering it lets the "t" rows match, and the
    // modifiers alone tell Ctrl+T from Ctrl+Shift+T.
    default: return gdk_keyval_to_lower(keyval);
  }
}

}  // namespace

const std::vector<KeyBinding>& KeyBindings() {
  static const std::vector<KeyBinding> table = [] {
    std::vector<KeyBinding> keys = {
        {GDK_KEY_t, kCtrl, KeyCommand::kNewTab},
        {GDK_KEY_w, kCtrl, KeyCommand::kCloseTab},
        {GDK_KEY_t, kCtrlShift, KeyCommand::kReopenClosedTab},
        {GDK_KEY_Tab, kCtrl, KeyCommand::kNextTab},
        {GDK_KEY_Page_Down, kCtrl, KeyCommand::kNextTab},
        {GDK_KEY_Tab, kCtrlShift, KeyCommand::kPreviousTab},
        {GDK_KEY_Page_Up, kCtrl, KeyCommand::kPreviousTab},
        {GDK_KEY_9, kAlt, KeyCommand::kLastTab},
        {GDK_KEY_l, kCtrl, KeyCommand::kFocusAddress},
        {GDK_KEY_d, kAlt, KeyCommand::kFocusAddress},
        {GDK_KEY_F6, kNone, KeyCommand::kFocusAddress},
        {GDK_KEY_f, kCtrl, KeyCommand::kFind},
        {GDK_KEY_r, kCtrl, KeyCommand::kRefresh},
        {GDK_KEY_r, kCtrlShift, KeyCommand::kCompleteRefresh},
        {GDK_KEY_F5, kCtrl, KeyCommand::kCompleteRefresh},
        {GDK_KEY_Left, kAlt, KeyCommand::kBack},
        {GDK_KEY_Right, kAlt, KeyCommand::kForward},
        {GDK_KEY_Escape, kNone, KeyCommand::kStop},
        {GDK_KEY_equal, kCtrl, KeyCommand::kZoomIn},
        {GDK_KEY_equal, kCtrlShift, KeyCommand::kZoomIn},  // Ctrl and "+" above "="
        {GDK_KEY_minus, kCtrl, KeyCommand::kZoomOut},
        {GDK_KEY_0, kCtrl, KeyCommand::kZoomReset},
        {GDK_KEY_d, kCtrl, KeyCommand::kAddFavorite},
        {GDK_KEY_u, kCtrl, KeyCommand::kViewSource},
        {GDK_KEY_p, kCtrl, KeyCommand::kPrint},
        {GDK_KEY_F11, kNone, KeyCommand::kLeaveFullScreen},
    };
    // Digit key values are consecutive, so number 3 gives GDK_KEY_3 and carries 3 along for
    // TabForKey. Alt+9 has its own row above, for the last tab.
    for (int number = 1; number <= 8; ++number)
      keys.push_back({static_cast<guint>(GDK_KEY_0 + number), kAlt, KeyCommand::kTabNumber, number});
    return keys;
  }();
  return table;
}

bool IsReservedForTheBrowser(KeyCommand command) {
  switch (command) {
    // Pages do not own the window's tabs. The engine also never hands an
    // arrow key back from a page (it keeps arrows from moving the window's
    // focus), so Alt+Left and Alt+Right must come to the window first.
    case KeyCommand::kNewTab:
    case KeyCommand::kCloseTab:
    case KeyCommand::kReopenClosedTab:
    case KeyCommand::kNextTab:
    case KeyCommand::kPreviousTab:
    case KeyCommand::kTabNumber:
    case KeyCommand::kLastTab:
    case KeyCommand::kBack:
    case KeyCommand::kForward:
    case KeyCommand::kLeaveFullScreen: return true;
    // Escape's kStop lands here; KeyPressed decides by itself when the window takes it first.
    default: return false;
  }
}

std::optional<BoundCommand> CommandForKey(guint keyval, GdkModifierType state) {
  // Drops lock and mouse button bits, so Num Lock cannot spoil the exact comparison below.
  // Ctrl+Alt+T still matches nothing, as no row has both.
  const auto modifiers = static_cast<GdkModifierType>(state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK));
  const guint key = Plain(keyval);
  for (const KeyBinding& binding : KeyBindings())
    if (binding.keyval == key && binding.modifiers == modifiers) return BoundCommand{binding.command, binding.number};
  return std::nullopt;
}

int TabForKey(const BoundCommand& bound, int active, int count) {
  // Also keeps the remainders below from dividing by zero.
  if (count <= 0) return -1;
  switch (bound.command) {
    case KeyCommand::kNextTab: return (active + 1) % count;
    // Adding count first keeps the left side from going negative at the first tab: with 3 tabs and
    // active 0, (0 + 3 - 1) % 3 is 2.
    case KeyCommand::kPreviousTab: return (active + count - 1) % count;
    case KeyCommand::kTabNumber: return bound.number >= 1 && bound.number <= count ? bound.number - 1 : -1;
    case KeyCommand::kLastTab: return count - 1;
    default: return -1;
  }
}

}  // namespace velnor
