// Closing tabs and the window as the person asks: each page's leave-page
// question first, and only the person's answer closes it. What was typed on
// a page is never thrown away without that question.
#include "main/close_vote.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/process/application.h"

namespace velnor {

void TfrmMyBrowser::CloseTab(TTabSheet& sheet) {
  DiscardFailures([&] {
    TWebbrowser* browser = sheet.Browser();
    if (!browser) {
      CloseTabNow(sheet);
      return;
    }
    WeakRef<TWebbrowser> asked(browser);
    browser->AskToClose(
        [this, asked](bool agreed) {
          TWebbrowser* still = asked.get();
          if (!agreed || !still) return;
          if (TTabSheet* its = SheetOf(*still)) CloseTabNow(*its);
        },
        [] {});
  });
}

void TfrmMyBrowser::CloseWindow() {
  // Asked already: the pages are answering.
  if (window_close_) return;
  std::vector<WeakRef<TWebbrowser>> pages;
  for (int i = 0; i < PageTabs.Count(); ++i)
    if (TTabSheet* sheet = PageTabs.At(i))
      if (TWebbrowser* browser = sheet->Browser()) pages.emplace_back(browser);
  auto closing = std::make_shared<CloseVote>(static_cast<int>(pages.size()));
  window_close_ = closing;
  const auto decide = [this, closing](CloseVote::Outcome outcome) {
    // A later close, or this one not decided yet.
    if (window_close_ != closing || outcome == CloseVote::Outcome::kWaiting) return;
    // Either way this close is over; when the person stayed on a page, the
    // window and all its tabs stay.
    window_close_.reset();
    if (outcome != CloseVote::Outcome::kClose) return;
    hide();
    Application::Instance().Terminate();
  };
  const auto answered = [closing, decide](bool agreed) { decide(closing->Answer(agreed)); };
  for (WeakRef<TWebbrowser>& page : pages) {
    TWebbrowser* browser = page.get();
    if (!browser) {
      answered(true);
      continue;
    }
    // A page that asks comes to the front, where the person sees its question.
    browser->AskToClose(answered, [this, page] {
      if (TWebbrowser* asking = page.get())
        if (TTabSheet* sheet = SheetOf(*asking)) ShowTab(PageTabs.IndexOf(sheet));
    });
  }
  decide(closing->AllAsked());
}

}  // namespace velnor
