/*
 * Answers from the event being handled, else from the default display's keymap; without a display
 * or keymap the key counts as up.
 */
#include "platform/process/keyboard.h"

#include <gtk/gtk.h>

namespace velnor {

bool ControlKeyDown() {
  GdkModifierType state{};
  if (gtk_get_current_event_state(&state)) return (state & GDK_CONTROL_MASK) != 0;
  // Outside an event, ask the keyboard itself.
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  return keymap && (gdk_keymap_get_modifier_state(keymap) & GDK_CONTROL_MASK) != 0;
}

}  // namespace velnor
