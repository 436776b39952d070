/*
 * Shows a window with a fade-in, raising its opacity from a timer until it is opaque.
 */
#include "platform/window_animation.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

namespace velnor {

void ShowAnimated(Gtk::Window& form) {
  const gint64 start = g_get_monotonic_time();
  // Must come before show(), or the window could flash up opaque first.
  form.set_opacity(0.0);
  form.show();
  form.present();
  // Tracking the window stops the fade by itself if the window is destroyed.
  Glib::signal_timeout().connect(sigc::track_obj(
                                     [&form, start]() {
                                       const double elapsed_ms =
                                           static_cast<double>(g_get_monotonic_time() - start) / 1000.0;
                                       // Follows the clock, not a count of ticks, so late ticks do
                                       // not lengthen the fade.
                                       const double opacity = std::min(1.0, elapsed_ms / kFadeInMilliseconds);
                                       form.set_opacity(opacity);
                                       // False at full opacity, which disconnects the timer.
                                       return opacity < 1.0;
                                     },
                                     form),
                                 16);
}

}  // namespace velnor
