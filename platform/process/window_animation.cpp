#include "platform/process/window_animation.h"

#include <gdk/gdk.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

namespace velnor {

namespace {

// A toplevel's opacity is the window manager's business: setting it on the
// toolkit window tells the compositor without repainting the window. The
// widget's own opacity would repaint every child each frame, and a page view
// that has not painted yet holds the main loop for up to half a second on
// every such repaint.
void SetWindowOpacity(Gtk::Window& form, double opacity) {
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(form.gobj()))) gdk_window_set_opacity(window, opacity);
}

}  // namespace

void ShowAnimated(Gtk::Window& form) {
  const gint64 start = g_get_monotonic_time();
  gtk_widget_realize(GTK_WIDGET(form.gobj()));
  SetWindowOpacity(form, 0.0);
  form.show();
  form.present();
  // Tracking the window stops the fade by itself if the window is destroyed.
  Glib::signal_timeout().connect(sigc::track_obj(
                                     [&form, start]() {
                                       const double elapsed_ms =
                                           static_cast<double>(g_get_monotonic_time() - start) / 1000.0;
                                       const double opacity = std::min(1.0, elapsed_ms / kFadeInMilliseconds);
                                       SetWindowOpacity(form, opacity);
                                       return opacity < 1.0;
                                     },
                                     form),
                                 16);
}

}  // namespace velnor
