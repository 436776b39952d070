// Tabs whose page is held up say so on their own bar: a page that does not
// answer, or a dialog in another tab of its web process (see held_pages.h).
#include <glibmm/main.h>

#include <vector>

#include "main/main_window.h"
#include "platform/base/guard.h"

namespace velnor {

void TfrmMyBrowser::HoldsChanged() {
  // Once per turn of the main loop, whatever changed: a tab may be going
  // away as it tells, and a close of many tabs tells many times.
  if (std::exchange(holds_due_, true)) return;
  Glib::signal_idle().connect(sigc::mem_fun(*this, &TfrmMyBrowser::ShowHolds));
}

bool TfrmMyBrowser::ShowHolds() {
  holds_due_ = false;
  ReportFailures([this] {
    using Rules = HeldPages<BrowserControl>;
    std::vector<Rules::Page> pages;
    for (int i = 0; i < PageTabs.Count(); ++i)
      if (TTabSheet* sheet = PageTabs.At(i))
        if (TWebbrowser* browser = sheet->Browser())
          pages.push_back({browser, browser->HasView() ? &browser->Process() : nullptr, browser->Answering(),
                           browser->AsksDialog()});
    for (const Rules::Page& page : pages) {
      const PageHold<BrowserControl> hold = Rules::HoldOf(pages, page);
      std::string holder_title;
      if (TTabSheet* sheet = hold.holder ? SheetOf(*hold.holder) : nullptr) {
        // The title the tab shows, else its caption (the address it opened).
        holder_title = sheet->Browser()->FTitle;
        if (holder_title.empty()) holder_title = sheet->Caption();
      }
      page.tab->ShowHold(hold, holder_title);
    }
  });
  return false;
}

void TfrmMyBrowser::GoToHolder(BrowserControl& holder) {
  ReportFailures([&] {
    if (TTabSheet* sheet = SheetOf(holder)) ShowTab(PageTabs.IndexOf(sheet));
  });
}

}  // namespace velnor
