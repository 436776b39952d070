// The keyboard shortcuts: one table, read the same whatever the letter case,
// the keypad or other modifiers.
#include "main/key_bindings.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace velnor {
namespace {

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;

// Combining masks with | yields an integer, which C++ does not convert back to the enum by itself.
GdkModifierType Mods(unsigned bits) { return static_cast<GdkModifierType>(bits); }

TEST(KeyBindingsTest, EachKeyStandsForItsCommand) {
  struct Case {
    guint keyval;
    unsigned modifiers;
    // Empty when the key is left to whatever has the focus.
    std::optional<BoundCommand> expected;
  };
  // Letters match in either case: L with Ctrl alone, as Caps Lock produces it, still focuses the
  // address. Shift is what separates Ctrl+T from Ctrl+Shift+T, and shifted Tab arrives as its own
  // key value, ISO_Left_Tab. Num Lock (MOD2) is ignored but Alt is not, so Ctrl+Alt+T matches
  // nothing. Alt+8 carries the number 8, while Alt+9 means the last tab however many there are.
  const Case cases[] = {
      {GDK_KEY_t, kCtrl, BoundCommand{KeyCommand::kNewTab}},
      {GDK_KEY_T, kCtrl | kShift, BoundCommand{KeyCommand::kReopenClosedTab}},
      {GDK_KEY_w, kCtrl | GDK_MOD2_MASK, BoundCommand{KeyCommand::kCloseTab}},  // Num Lock does not count
      {GDK_KEY_Tab, kCtrl, BoundCommand{KeyCommand::kNextTab}},
      {GDK_KEY_ISO_Left_Tab, kCtrl | kShift, BoundCommand{KeyCommand::kPreviousTab}},
      {GDK_KEY_KP_Page_Down, kCtrl, BoundCommand{KeyCommand::kNextTab}},
      {GDK_KEY_Page_Up, kCtrl, BoundCommand{KeyCommand::kPreviousTab}},
      {GDK_KEY_1, kAlt, BoundCommand{KeyCommand::kTabNumber, 1}},
      {GDK_KEY_8, kAlt, BoundCommand{KeyCommand::kTabNumber, 8}},
      {GDK_KEY_9, kAlt, BoundCommand{KeyCommand::kLastTab}},
      {GDK_KEY_L, kCtrl, BoundCommand{KeyCommand::kFocusAddress}},
      {GDK_KEY_d, kAlt, BoundCommand{KeyCommand::kFocusAddress}},
      {GDK_KEY_F6, 0, BoundCommand{KeyCommand::kFocusAddress}},
      {GDK_KEY_f, kCtrl, BoundCommand{KeyCommand::kFind}},
      {GDK_KEY_r, kCtrl, BoundCommand{KeyCommand::kRefresh}},
      {GDK_KEY_R, kCtrl | kShift, BoundCommand{KeyCommand::kCompleteRefresh}},
      {GDK_KEY_F5, kCtrl, BoundCommand{KeyCommand::kCompleteRefresh}},
      {GDK_KEY_Left, kAlt, BoundCommand{KeyCommand::kBack}},
      {GDK_KEY_Right, kAlt, BoundCommand{KeyCommand::kForward}},
      {GDK_KEY_Escape, 0, BoundCommand{KeyCommand::kStop}},
      {GDK_KEY_plus, kCtrl | kShift, BoundCommand{KeyCommand::kZoomIn}},
      {GDK_KEY_KP_Add, kCtrl, BoundCommand{KeyCommand::kZoomIn}},
      {GDK_KEY_minus, kCtrl, BoundCommand{KeyCommand::kZoomOut}},
      {GDK_KEY_0, kCtrl, BoundCommand{KeyCommand::kZoomReset}},
      {GDK_KEY_d, kCtrl, BoundCommand{KeyCommand::kAddFavorite}},
      {GDK_KEY_u, kCtrl, BoundCommand{KeyCommand::kViewSource}},
      {GDK_KEY_p, kCtrl, BoundCommand{KeyCommand::kPrint}},
      {GDK_KEY_F11, 0, BoundCommand{KeyCommand::kLeaveFullScreen}},
      // Not the browser's: typing, editing keys, and plain F5 (the window handles it apart).
      {GDK_KEY_a, kCtrl, std::nullopt},
      {GDK_KEY_BackSpace, 0, std::nullopt},
      {GDK_KEY_t, 0, std::nullopt},
      {GDK_KEY_t, kCtrl | kAlt, std::nullopt},
      {GDK_KEY_F5, 0, std::nullopt},
      {GDK_KEY_Left, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandForKey(c.keyval, Mods(c.modifiers)), c.expected)
        << gdk_keyval_name(c.keyval) << " with modifiers " << c.modifiers;
}

TEST(KeyBindingsTest, NoKeyIsBoundTwice) {
  // The key value and its modifiers together form the identity. Several keys may share one
  // command, as Ctrl+L, Alt+D and F6 do, but a repeated pair makes insert() return false.
  std::set<std::pair<guint, unsigned>> seen;
  for (const KeyBinding& binding : KeyBindings())
    EXPECT_TRUE(seen.insert({binding.keyval, binding.modifiers}).second) << gdk_keyval_name(binding.keyval);
}

TEST(KeyBindingsTest, TabKeysWrapAroundAndANumberBeyondTheTabsDoesNothing) {
  struct Case {
    BoundCommand bound;
    int active;
    int count;
    // A zero-based tab index, or -1 when no tab is to be selected.
    int expected;
  };
  // Indexes count from zero but the numbers on the keys from one, so number 3 of three tabs gives
  // 2 and number 4 gives -1. Next from 2 of 3 wraps to 0, previous from 0 wraps to 2, and a single
  // tab leads back to itself. With no tabs there is nothing to wrap around, and a command
  // unrelated to tabs also gives -1.
  const Case cases[] = {
      {{KeyCommand::kNextTab}, 1, 3, 2},      {{KeyCommand::kNextTab}, 2, 3, 0},
      {{KeyCommand::kPreviousTab}, 0, 3, 2},  {{KeyCommand::kPreviousTab}, 2, 3, 1},
      {{KeyCommand::kNextTab}, 0, 1, 0},      {{KeyCommand::kTabNumber, 1}, 2, 3, 0},
      {{KeyCommand::kTabNumber, 3}, 0, 3, 2}, {{KeyCommand::kTabNumber, 4}, 0, 3, -1},
      {{KeyCommand::kLastTab}, 0, 5, 4},      {{KeyCommand::kRefresh}, 0, 3, -1},
      {{KeyCommand::kNextTab}, 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TabForKey(c.bound, c.active, c.count), c.expected)
        << static_cast<int>(c.bound.command) << " from " << c.active << " of " << c.count;
}

}  // namespace
}  // namespace velnor
