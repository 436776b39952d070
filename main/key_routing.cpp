// The few keys and window changes the main window handles itself.
#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/process/application.h"

namespace velnor {

bool TfrmMyBrowser::FormShortCut(guint keyval) {
  DiscardFailures([&] {
    if (keyval != GDK_KEY_F5) return;
    if (TWebbrowser* browser = FActiveBrowser.get()) browser->Refresh();
  });
  return false;  // the key goes on to the focused control
}

void TfrmMyBrowser::ActivationChanged(bool active, Gtk::Window* other) {
  DiscardFailures([&] {
    if (active) return;
    if (other) {
      CloseBrowserErrorWindow(*other);
      return;
    }
    // The window taking the activation has it once this change is through.
    // Only windows of this process are ever looked at.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          DiscardFailures([this] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels())
              if (window != this && window->get_visible() && window->is_active()) CloseBrowserErrorWindow(*window);
          });
        },
        *this));
  });
}

void TfrmMyBrowser::CloseBrowserErrorWindow(Gtk::Window& window) {
  const std::string title = window.get_title();
  if (title.find("Internet Explorer") == std::string::npos || title.find("错误") == std::string::npos) return;
  // Closing is asked for, and waited for: the request is handled before we go on.
  window.close();
  Application::ProcessMessages();
}

}  // namespace velnor
