// The window's side of the kept session: its tabs as the session keeps
// them, and the offer of an earlier run's tabs over the pages.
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
  tabs.open = [this](const std::vector<std::string>& addresses) { OpenTabs(addresses); };
  tabs.show = [this](int index) {
    ActivatePage(index);
    ShowFrontTab();
  };
  return tabs;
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
