// Tabs that sleep: a tab left behind the others for the set time gives its
// view and web process back and keeps its history, caption and icon; shown
// again, it loads where it was (see ShowFrontTab).
#include <glibmm/main.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/registry/browser_settings.h"

namespace velnor {

namespace {

// How often to look: often enough that a tab sleeps soon after its time,
// rarely enough that an idle browser hardly wakes for it.
// With sleep off, only a change of the setting is looked for.
int LookEveryMs(int sleep_after_seconds) {
  constexpr int kLongest = 60 * 1000;
  return sleep_after_seconds <= 0 ? kLongest : std::clamp(sleep_after_seconds * 1000 / 2, 500, kLongest);
}

// For the benchmarks, which measure memory once enough tabs sleep: with this
// set, each tab that falls asleep prints how many sleep now on standard output.
constexpr const char* kReportSleepingVariable = "VELNOR_REPORT_SLEEPING_TABS";

}  // namespace

int TfrmMyBrowser::SleepAfterSeconds() {
  int seconds = browser_settings::kDefaultSleepTabsAfterSeconds;
  DiscardFailures([&] { seconds = browser_settings::ReadSleepTabsAfterSeconds(); });
  return seconds;
}

void TfrmMyBrowser::WatchForTabsToSleep(int sleep_after_seconds) {
  sleep_watch_.disconnect();
  sleep_watch_ = Glib::signal_timeout().connect(sigc::track_obj(
                                                    [this] {
                                                      ReportFailures([this] { LookForTabsToSleep(); });
                                                      return false;
                                                    },
                                                    *this),
                                                LookEveryMs(sleep_after_seconds));
}

bool TfrmMyBrowser::TabMaySleep(const TTabSheet& sheet) {
  TWebbrowser* browser = sheet.Browser();
  return browser && &sheet != PageTabs.Active() && !sheet.Pinned() && !sheet.Asleep() && browser->MaySleep() &&
         !(home_waits_ && browser == WebBrowser1);
}

void TfrmMyBrowser::LookForTabsToSleep() {
  const int seconds = SleepAfterSeconds();
  const gint64 now = g_get_monotonic_time();
  std::unordered_map<const BrowserControl*, gint64> behind;
  std::vector<WeakRef<TWebbrowser>> due;
  for (int i = 0; i < PageTabs.Count(); ++i) {
    TTabSheet* sheet = PageTabs.At(i);
    TWebbrowser* browser = sheet ? sheet->Browser() : nullptr;
    // The tab in front starts its time behind when it goes there.
    if (!browser || sheet == PageTabs.Active()) continue;
    const auto known = behind_since_.find(browser);
    const gint64 since = known == behind_since_.end() ? now : known->second;
    behind.emplace(browser, since);
    if (seconds > 0 && now - since >= gint64{seconds} * G_USEC_PER_SEC && TabMaySleep(*sheet))
      due.emplace_back(browser);
  }
  behind_since_ = std::move(behind);
  for (WeakRef<TWebbrowser>& tab : due) {
    TWebbrowser* browser = tab.get();
    if (!browser) continue;
    // What the user typed into a page is not thrown away for memory.
    browser->AskHoldsTypedText([this, tab](bool holds) {
      TWebbrowser* asked = tab.get();
      if (holds || !asked) return;
      // Anything may have happened while the page answered.
      TTabSheet* sheet = SheetOf(*asked);
      if (!sheet || !TabMaySleep(*sheet) || !asked->Sleep()) return;
      sheet->SetAsleep(true);
      if (const char* report = std::getenv(kReportSleepingVariable); report && *report) {
        int asleep = 0;
        for (int i = 0; i < PageTabs.Count(); ++i)
          if (const TTabSheet* shown = PageTabs.At(i); shown && shown->Asleep()) ++asleep;
        std::printf("ASLEEP %d\n", asleep);
        std::fflush(stdout);
      }
    });
  }
  // The setting read once a look: the next look comes as often as it says.
  WatchForTabsToSleep(seconds);
}

}  // namespace velnor
