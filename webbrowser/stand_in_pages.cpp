#include "webbrowser/stand_in_pages.h"

#include <utility>

namespace velnor {

std::string StandInPages::ErrorPage(LoadProblem problem, const std::string& uri, const std::string& detail) {
  error_next_ = true;
  return ErrorPageHtml(problem, uri, detail);
}

std::string StandInPages::CrashPage(const std::string& uri, WebKitWebProcessTerminationReason reason, gint64 now_us,
                                    bool on_screen) {
  recovery_.Crashed(now_us, on_screen);
  error_next_ = true;
  crash_next_ = true;
  return CrashPageHtml(uri, reason);
}

bool StandInPages::Started() {
  crash_shown_ = std::exchange(crash_next_, false);
  // A load that is not the crash page itself counts as the tab moving on.
  if (!crash_shown_) recovery_.Moved();
  return std::exchange(error_next_, false);
}

}  // namespace velnor
