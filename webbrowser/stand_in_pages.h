#pragma once
// The pages a tab loads in place of its own: the page that says why a load
// failed, and the page that says the page stopped working (its web process
// went away). Neither is a visit; the crash page may load its page again
// once the tab is shown (see CrashRecovery).
#include <glib.h>
#include <webkit2/webkit2.h>

#include <string>

#include "webbrowser/crash_page.h"
#include "webbrowser/error_page.h"

namespace velnor {

class StandInPages {
 public:
  // The page for a load of `uri` that failed: the next load is it.
  std::string ErrorPage(LoadProblem problem, const std::string& uri, const std::string& detail);
  // The page for `uri`, whose process ended for `reason` at `now_us` while
  // its tab was `on_screen` or not: the next load is it.
  std::string CrashPage(const std::string& uri, WebKitWebProcessTerminationReason reason, gint64 now_us,
                        bool on_screen);
  // A load started: true when it is one of these pages.
  bool Started();
  // The crash page is up (until the next load starts).
  bool ShowsCrashPage() const { return crash_shown_; }
  // The crash page is the next load.
  bool CrashPageComing() const { return crash_next_; }
  // The tab is shown: whether its crashed page loads again now.
  bool ReloadOnShow() { return crash_shown_ && recovery_.ReloadOnShow(); }

 private:
  bool error_next_ = false;   // the next load is one of these pages
  bool crash_next_ = false;   // ... and it is the crash page
  bool crash_shown_ = false;  // the current page is the crash page
  CrashRecovery recovery_;
};

}  // namespace velnor
