/*
 * Connects a key handler that hides the window, without destroying it, on Escape or optionally
 * Ctrl+W.
 */
#include "webbrowser/windows/window_keys.h"

namespace velnor {

void CloseOnKeys(Gtk::Window& window, bool like_a_tab) {
  window.signal_key_press_event().connect(
      [&window, like_a_tab](GdkEventKey* key) {
        // Other state bits are masked out, so Caps Lock does not block Ctrl+W, while Ctrl+Shift+W
        // does not match.
        const unsigned modifiers = key->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
        const bool escape = key->keyval == GDK_KEY_Escape && modifiers == 0;
        const bool ctrl_w =
            like_a_tab && gdk_keyval_to_lower(key->keyval) == GDK_KEY_w && modifiers == GDK_CONTROL_MASK;
        if (!escape && !ctrl_w) return false;
        window.hide();
        return true;
      },
      true);  // after the window's own handling: the focused control goes first
}

}  // namespace velnor
