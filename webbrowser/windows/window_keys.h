#pragma once
// How the control's own windows close from the keyboard.
#include <gtkmm/window.h>

namespace velnor {

// Closes (hides) `window` on Escape, and with `like_a_tab` on Ctrl+W too, as
// the browser's own windows close; only keys the focused control has not used.
void CloseOnKeys(Gtk::Window& window, bool like_a_tab);

}  // namespace velnor
