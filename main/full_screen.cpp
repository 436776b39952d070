// A page's full screen (element.requestFullscreen()): the window shows that
// page alone, full screen, until the page ends it, navigates, goes to the
// back or away, or the person presses Escape or F11.
#include <glibmm/main.h>

#include "main/main_window.h"
#include "platform/base/guard.h"

namespace velnor {

void TfrmMyBrowser::WatchFullScreen() {
  // After the window's own handling of the switch, so the tab in front is known.
  const auto check = [this] {
    if (!page_full_screen_) return;
    TWebbrowser* page = full_screen_page_.get();
    if (!page || !SheetOf(*page) || !IsFront(*page)) LeavePageFullScreen();
  };
  PageControl.signal_switch_page().connect([check](Gtk::Widget*, guint) { check(); }, true);
  PageControl.signal_page_removed().connect([check](Gtk::Widget*, guint) { check(); });
}

void TfrmMyBrowser::PageFullScreenChange(BrowserControl& sender, bool entering) {
  DiscardFailures([&] {
    TTabSheet* sheet = SheetOf(sender);
    TWebbrowser* page = sheet ? sheet->Browser() : nullptr;
    if (!entering) {
      if (page && page == full_screen_page_.get()) LeavePageFullScreen();
      return;
    }
    // Only the page in front may take the window; any other is told no once
    // the engine is done with its request.
    if (!page || !SheetOf(*page) || !IsFront(*page)) {
      WeakRef<BrowserControl> refused(&sender);
      Glib::signal_idle().connect_once([refused] {
        if (BrowserControl* browser = refused.get()) browser->LeaveFullScreen();
      });
      return;
    }
    full_screen_page_ = page;
    ShowPageFullScreen(true);
  });
}

void TfrmMyBrowser::LeavePageFullScreen() {
  TWebbrowser* page = full_screen_page_.get();
  full_screen_page_ = nullptr;
  // The window first: a page that does not answer keeps nothing.
  ShowPageFullScreen(false);
  if (page) page->LeaveFullScreen();
}

void TfrmMyBrowser::ShowPageFullScreen(bool on) {
  if (page_full_screen_ == on) return;
  page_full_screen_ = on;
  if (on) {
    Glib::RefPtr<Gdk::Window> shown = get_window();
    window_was_full_screen_ = shown && (shown->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
  }
  ScrollBox1.set_visible(!on);
  SbURL.set_visible(!on);
  StatusBar1.set_visible(!on);
  PageControl.set_show_tabs(!on);
  if (window_was_full_screen_) return;
  if (on) {
    fullscreen();
  } else {
    unfullscreen();
  }
}

}  // namespace velnor
