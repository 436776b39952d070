// The window's side of the kept session: its tabs as the session keeps
// them, and the offer of an earlier run's tabs over the pages.
#include "main/browser_text.h"
#include "main/main_window.h"
#include "main/session_keeper.h"

namespace velnor {

SessionBridge::Tabs TfrmMyBrowser::SessionHandlers() {
  SessionBridge::Tabs tabs;
  tabs.count = [this] { return PageTabs.Count(); };
  tabs.front = [this] { return PageTabs.ActiveIndex(); };
  tabs.address = [this](int index) -> std::optional<std::string> {
    TTabSheet* sheet = PageTabs.At(index);
    TWebbrowser* browser = sheet ? sheet->Browser() : nullptr;
    if (!browser) return std::nullopt;
    // A home page that waits to be shown is the page of its tab all the same.
    return home_waits_ && browser == WebBrowser1 ? BrowserControl::HomeAddress() : browser->DisplayAddress();
  };
  tabs.details = [this](int index) { return DetailsOfTab(index); };
  tabs.open = [this](const SessionTabs& kept) { OpenKeptTabs(kept); };
  tabs.show = [this](int index) {
    ActivatePage(index);
    ShowFrontTab();
  };
  return tabs;
}

TabDetails TfrmMyBrowser::DetailsOfTab(int index) {
  TabDetails details;
  TTabSheet* sheet = PageTabs.At(index);
  TWebbrowser* browser = sheet ? sheet->Browser() : nullptr;
  if (!browser) return details;
  details.title = sheet->Title();
  details.pinned = sheet->Pinned();
  // Taken only as the session is written, at most once a second.
  if (!(home_waits_ && browser == WebBrowser1)) details.history = browser->HistoryState();
  return details;
}

void TfrmMyBrowser::OpenKeptTabs(const SessionTabs& kept) {
  TTabSheet* last = nullptr;
  for (std::size_t i = 0; i < kept.addresses.size(); ++i) {
    // Each after the one before it; none loads before it is shown.
    const TTabSheet* after = last;
    TTabSheet* sheet =
        AddKeptTab(after ? PageTabs.IndexOf(after) : PageTabs.ActiveIndex(), kept.addresses[i], kept.DetailsOf(i));
    if (sheet) last = sheet;
  }
  // The bridge brings the one that was in front to the front: that one loads.
}

TTabSheet* TfrmMyBrowser::AddKeptTab(int after, const std::string& address, const TabDetails& details) {
  const std::string caption = details.title.empty() ? address : TabCaptionFromTitle(details.title);
  TTabSheet* sheet = AddTab(after, address, caption, false);
  if (!sheet || !sheet->Browser()) return sheet;
  if (!details.title.empty()) sheet->SetTitle(details.title);
  sheet->SetPinned(details.pinned);
  sheet->SetAsleep(true);
  sheet->Browser()->KeepForLater(address, details.history);
  return sheet;
}

SessionTabs TfrmMyBrowser::SessionTabsNow() { return session_tabs_.Now(); }

void TfrmMyBrowser::ReopenTabs(const SessionTabs& tabs) { session_tabs_.Reopen(tabs); }

void TfrmMyBrowser::KeepSession(const std::filesystem::path& folder, const SessionStart& start) {
  StopKeepingSession();
  if (start.reopen) ReopenTabs(*start.reopen);
  session_ = std::make_unique<SessionKeeper>(
      folder, start,
      SessionKeeper::Window{[this] { return SessionTabsNow(); }, [this](const SessionTabs& tabs) { ReopenTabs(tabs); },
                            [this](const std::string& text) { StatusBar1.SetPanelText(text); }});
  // Over the pages, under the address strip.
  Gtk::InfoBar& offer = session_->OfferBar();
  SbMain.pack_start(offer, Gtk::PACK_SHRINK);
  SbMain.reorder_child(offer, 0);
}

void TfrmMyBrowser::StopKeepingSession() {
  if (!session_) return;
  if (session_->OfferBar().get_parent() == &SbMain) SbMain.remove(session_->OfferBar());
  // It reads the tabs one last time as it goes.
  session_.reset();
}

void TfrmMyBrowser::SessionChanged() {
  if (session_) session_->Changed();
}

}  // namespace velnor
