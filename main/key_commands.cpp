// What the keyboard shortcuts do, and the zoom of the pages.
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "main/browser_text.h"
#include "main/key_bindings.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "webbrowser/downloads_window.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {

namespace {

constexpr unsigned kZoomNoteMilliseconds = 2000;

}  // namespace

bool TfrmMyBrowser::KeyPressed(GdkEventKey* key) {
  const auto bound = CommandForKey(key->keyval, static_cast<GdkModifierType>(key->state));
  if (!bound) return false;  // the window's usual handling
  // Escape and F11 end a page's full screen before the page or anything
  // else can take them: no page can keep the window there.
  if (page_full_screen_ && (bound->command == KeyCommand::kStop || bound->command == KeyCommand::kLeaveFullScreen)) {
    LeavePageFullScreen();
    return true;
  }
  // The focused control first, for all but the window's own keys: a page,
  // or a text field, keeps what it uses (a page that does not want the key
  // hands it back to the window later). Escape is the window's first while
  // the tab in front loads or asks something, unless a text field of the
  // window has the keyboard (it gives back what was typed).
  const bool window_first =
      IsReservedForTheBrowser(bound->command) ||
      (bound->command == KeyCommand::kStop && EscapeHasWork() && !dynamic_cast<Gtk::Entry*>(get_focus()));
  if (!window_first && gtk_window_propagate_key_event(gobj(), key)) return true;
  DiscardFailures([&] { RunKeyCommand(*bound); });
  return true;
}

bool TfrmMyBrowser::EscapeHasWork() {
  TWebbrowser* front = CurrentBrowser();
  return front && (front->Busy() || front->FCanStop || front->RequestBar().Asking());
}

void TfrmMyBrowser::RunKeyCommand(const BoundCommand& bound) {
  TWebbrowser* front = CurrentBrowser();
  switch (bound.command) {
    case KeyCommand::kNewTab: OpenNewTab(BrowserControl::HomeAddress(), true); break;
    case KeyCommand::kCloseTab:
      if (TTabSheet* sheet = PageTabs.Active()) CloseTab(*sheet);
      break;
    case KeyCommand::kReopenClosedTab: ReopenClosedTab(); break;
    case KeyCommand::kNextTab:
    case KeyCommand::kPreviousTab:
    case KeyCommand::kTabNumber:
    case KeyCommand::kLastTab: ShowTab(TabForKey(bound, PageTabs.ActiveIndex(), PageTabs.Count())); break;
    case KeyCommand::kFocusAddress:
      CmbURL.get_entry()->grab_focus();
      CmbURL.get_entry()->select_region(0, -1);
      break;
    case KeyCommand::kFind: N9Click(); break;
    case KeyCommand::kRefresh: ToolBtnRefreshClick(); break;
    case KeyCommand::kCompleteRefresh:
      if (front) front->Refresh2(REFRESH_COMPLETELY);
      break;
    case KeyCommand::kBack: btnBackClick(); break;
    case KeyCommand::kForward: BtnForwardClick(); break;
    case KeyCommand::kStop:
      // A question of the page's is answered first; the load goes on.
      if (front && front->RequestBar().AnswerSafely()) break;
      BtnStopNavClick();
      break;
    case KeyCommand::kZoomIn:
      if (front) Zoom(*front, 1);
      break;
    case KeyCommand::kZoomOut:
      if (front) Zoom(*front, -1);
      break;
    case KeyCommand::kZoomReset:
      if (front) Zoom(*front, 0);
      break;
    case KeyCommand::kAddFavorite:
      if (FFavoritesMenu) FFavoritesMenu->AddFavoritesClick();
      break;
    case KeyCommand::kViewSource: C1Click(); break;
    case KeyCommand::kLeaveFullScreen: LeavePageFullScreen(); break;
    case KeyCommand::kPrint:
      if (front) front->Print();
      break;
  }
}

void TfrmMyBrowser::ShowTab(int index) {
  if (index < 0 || index >= PageTabs.Count() || index == PageTabs.ActiveIndex()) return;
  ActivatePage(index);
  PageControlChange();
}

TTabSheet* TfrmMyBrowser::OpenNewTab(const std::string& address, bool focus_address) {
  TTabSheet* sheet = AddTab(PageTabs.ActiveIndex(), address, address);
  if (!sheet) return nullptr;
  ActivatePage(PageTabs.IndexOf(sheet));
  ShowFrontTab(true);
  if (TWebbrowser* browser = sheet->Browser(); browser && !IsBlankAddress(address)) browser->Navigate(address);
  if (focus_address) {
    CmbURL.get_entry()->grab_focus();
    CmbURL.get_entry()->select_region(0, -1);
  }
  return sheet;
}

void TfrmMyBrowser::ReopenClosedTab() {
  const auto closed = closed_tabs_.TakeLastTab();
  if (!closed) return;
  TTabSheet* sheet = AddKeptTab(PageTabs.ActiveIndex(), closed->address, closed->details);
  if (!sheet) return;
  ActivatePage(PageTabs.IndexOf(sheet));
  ShowFrontTab(true);
}

void TfrmMyBrowser::OpenLinkInNewTab(BrowserControl& sender, const std::string& uri, bool to_front) {
  TTabSheet* from = SheetOf(sender);
  TTabSheet* sheet = AddTab(from ? PageTabs.IndexOf(from) : PageTabs.ActiveIndex(), uri, uri);
  if (!sheet) return;
  WeakRef<TWebbrowser> opened(sheet->Browser());
  if (to_front) {
    ActivatePage(PageTabs.IndexOf(sheet));
    ShowFrontTab(true);
  }
  if (TWebbrowser* browser = opened.get()) browser->Navigate(uri);
}

DownloadsWindow& TfrmMyBrowser::Downloads() {
  // Made when first asked for, then kept and reused for later downloads.
  if (!downloads_window_) downloads_window_ = std::make_unique<DownloadsWindow>();
  return *downloads_window_;
}

void TfrmMyBrowser::Zoom(TWebbrowser& browser, int steps) {
  if (!browser.HasView()) return;
  WebKitWebView* view = browser.View();
  const double level = site_zoom_.Zoom(browser.LocationURL(), webkit_web_view_get_zoom_level(view), steps);
  webkit_web_view_set_zoom_level(view, level);
  // Other tabs of the site follow.
  for (int i = 0; i < PageTabs.Count(); ++i)
    if (TWebbrowser* other = PageTabs.At(i) ? PageTabs.At(i)->Browser() : nullptr; other && other != &browser)
      ApplySiteZoom(*other);
  if (!IsFront(browser)) return;
  StatusBar1.SetPanelText("缩放：" + ZoomPercent(level));
  zoom_note_.disconnect();
  zoom_note_ = Glib::signal_timeout().connect(
      [this] {
        if (TWebbrowser* front = CurrentBrowser()) StatusBar1.SetPanelText(front->FStatusText);
        return false;
      },
      kZoomNoteMilliseconds);
}

void TfrmMyBrowser::ApplySiteZoom(TWebbrowser& browser) {
  if (!browser.HasView()) return;
  const double level = site_zoom_.ForAddress(browser.LocationURL());
  if (webkit_web_view_get_zoom_level(browser.View()) != level) webkit_web_view_set_zoom_level(browser.View(), level);
}

double TfrmMyBrowser::ZoomForAddress(const std::string& address) { return site_zoom_.ForAddress(address); }

double TfrmMyBrowser::ZoomOf(TWebbrowser& browser) {
  return browser.HasView() ? webkit_web_view_get_zoom_level(browser.View()) : 1.0;
}

}  // namespace velnor
