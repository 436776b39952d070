/*
 * Holds one style sheet and attaches it to the default screen, so its rules reach widgets through
 * their style classes, whichever window they sit in.
 */
#include "main/window_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace velnor {
namespace {

// CSS colours run red-green-blue, so the header's FEFAF5 is written #F5FAFE. Zeroed minimum
// heights let entries and flat buttons shrink to the sizes the layout requests, such as 24 pixels.
constexpr const char* kStyle = R"CSS(
.velnor-main, .velnor-main *, menu, menu * {
  font-family: "宋体", "SimSun", "AR PL UMing CN", "AR PL UMing TW", serif;
  font-size: 15px;
}
.velnor-main, .velnor-strip, .velnor-status { background-color: #F5FAFE; }
.velnor-status-notice { color: #B00000; font-weight: bold; }
.velnor-highlight-label { color: #555555; }
.velnor-main entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }
button.velnor-flat {
  padding: 0; margin: 0; min-height: 0; min-width: 0;
  border: 1px solid transparent; border-radius: 2px;
  background: transparent; box-shadow: none; text-shadow: none;
}
button.velnor-flat:hover { border-color: #B8CCE4; background-color: #E3EEFB; }
button.velnor-flat:active, button.velnor-flat:checked { background-color: #CFE0F5; }
notebook.velnor-tabs > header { background-color: #F5FAFE; padding: 0; border: none; }
notebook.velnor-tabs > header > tabs > tab {
  padding: 0; margin: 0 1px 0 0; min-height: 0; min-width: 0;
  border: none; background: transparent; box-shadow: none; outline: none;
}
notebook.velnor-tabs > stack { background-color: #FFFFFF; }
)CSS";

}  // namespace

void InstallWindowStyle() {
  static bool installed = false;
  if (installed) return;
  auto screen = Gdk::Screen::get_default();
  // Returning before the flag is set lets a later call try again once a screen exists.
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyle);
  // The screen holds its own reference to the provider; this priority overrides the theme but
  // yields to the user's own CSS.
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = true;
}

}  // namespace velnor
