#pragma once
// The page a tab shows when the web process behind it went away (it
// crashed, was killed, or the engine ended it for using too much memory),
// and when such a page may be reloaded without the user.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <string>

namespace velnor {

// The page for `address`, whose process ended for `reason`: what happened,
// in Chinese, and a button that loads the page again. The address goes in
// as text, never as markup.
std::string CrashPageHtml(const std::string& address, WebKitWebProcessTerminationReason reason);

// A tab whose page crashed while it was out of sight reloads it once it is
// shown, as other browsers do; a page that crashed twice within a minute
// waits for the user instead, so that a page that always crashes does not
// crash over and over.
class CrashRecovery {
 public:
  static constexpr gint64 kRepeatWindowUs = 60 * G_USEC_PER_SEC;

  // The page's process ended at `now_us`; `on_screen`: its tab was shown.
  void Crashed(gint64 now_us, bool on_screen);
  // Another load started: there is no crashed page to reload any more.
  void Moved() { reload_when_shown_ = false; }
  // The tab is shown: whether to reload the crashed page now. True at most
  // once per crash, and never after the second crash within a minute.
  bool ReloadOnShow();

 private:
  std::deque<gint64> crashes_;  // the last two
  bool reload_when_shown_ = false;
};

}  // namespace velnor
