// The tab strip: opening, closing and switching pages, and the drawn tabs.
#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "main/tab_faces.h"
#include "platform/base/guard.h"
#include "platform/process/product.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {
namespace {

// DrawFallbackCloseGlyph scales only the box with this size. The cross runs between 4.5 and 11.5,
// which is centred only while the size is 16.
constexpr int kGlyphSize = 16;

// Starting the box at half a pixel lets its one-pixel border cover whole pixels instead of
// blurring over two. fill_preserve keeps the path so the border follows the same box, and save and
// restore keep the colours and line widths from whatever is drawn next.
void DrawFallbackCloseGlyph(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) {
  cr->save();
  cr->rectangle(x + 0.5, y + 0.5, kGlyphSize - 1, kGlyphSize - 1);
  cr->set_source_rgb(0.93, 0.95, 0.98);
  cr->fill_preserve();
  cr->set_source_rgb(0.55, 0.62, 0.72);
  cr->set_line_width(1);
  cr->stroke();
  cr->set_source_rgb(0.75, 0.15, 0.15);
  cr->set_line_width(2);
  cr->move_to(x + 4.5, y + 4.5);
  cr->line_to(x + 11.5, y + 11.5);
  cr->move_to(x + 11.5, y + 4.5);
  cr->line_to(x + 4.5, y + 11.5);
  cr->stroke();
  cr->restore();
}

}  // namespace

// ---------------------------------------------------------------- pages

TWebbrowser::TWebbrowser(TfrmMyBrowser& owner) : owner_(owner) {}

// Closing any tab but the first destroys its browser with the sheet, so this object may be gone
// when CloseTabNow returns; do nothing with it afterwards.
void TWebbrowser::CloseRequested() {
  if (TTabSheet* sheet = owner_.SheetOf(*this)) owner_.CloseTabNow(*sheet);
}

// Each handler captures the window itself, so the strip must not call them once the window is
// gone.
TabStrip::Handlers TfrmMyBrowser::StripHandlers() {
  TabStrip::Handlers handlers;
  handlers.switched = [this] { PageControlChange(); };
  handlers.pressed = [this](unsigned button, bool double_click, int x, int y) {
    return PageControlMouseDown(button, double_click, x, y);
  };
  handlers.moved = [this] { SessionChanged(); };
  handlers.paint = [this](const Cairo::RefPtr<Cairo::Context>& cr, int index, const Gdk::Rectangle& rect, bool active) {
    PageControlDrawTab(cr, index, rect, active);
  };
  return handlers;
}

// ---------------------------------------------------------------- rules

TWebbrowser* TfrmMyBrowser::CurrentBrowser() {
  // Stays null when no tab is in front or the front sheet has no browser yet, so callers must
  // check it.
  TWebbrowser* browser = nullptr;
  DiscardFailures([&] {
    if (TTabSheet* sheet = PageTabs.Active()) browser = sheet->Browser();
  });
  return browser;
}

// Compares addresses, so a sheet still without a browser never matches. Null means that no tab
// holds the browser.
TTabSheet* TfrmMyBrowser::SheetOf(const BrowserControl& browser) {
  for (int i = 0; i < PageTabs.Count(); ++i)
    if (TTabSheet* sheet = PageTabs.At(i); sheet && sheet->Browser() == &browser) return sheet;
  return nullptr;
}

void TfrmMyBrowser::RemovePage(TTabSheet& sheet) {
  // Index 0 is the first tab, which must stay, and -1 is a sheet the strip doesn't hold; both end
  // here.
  if (PageTabs.IndexOf(&sheet) <= 0) return;
  if (TWebbrowser* browser = sheet.Browser())
    closed_tabs_.Remember(browser->DisplayAddress(), DetailsOfTab(PageTabs.IndexOf(&sheet)));
  // The address and details are taken before this call, because it destroys the browser and the
  // sheet then has no index. What the window shows is not refreshed here; that is left to the
  // caller.
  PageTabs.Remove(sheet);
  SessionChanged();
}

// Brings the window in line with the tab the strip has in front, so the strip must be switched
// before this is called. Pending loads come first, since they can change or even destroy the
// browser whose state is then copied to the buttons, status bar, address box and caption.
void TfrmMyBrowser::ShowFrontTab(bool end_address_edit) {
  TWebbrowser* browser = CurrentBrowser();
  if (home_waits_ && browser && browser == WebBrowser1) {
    // Cleared before GoHome, so a call that comes back here meanwhile doesn't start the home page
    // again.
    home_waits_ = false;
    browser->GoHome();
  }
  // A tab restored or reopened loads once it is first shown.
  if (browser && browser->WaitsToLoad()) {
    // The load may end with the browser gone. The weak reference tells, and the function then
    // stops before the pointer is stored or read again.
    WeakRef<TWebbrowser> alive(browser);
    browser->LoadKept(ProcessHostFor(browser->LocationURL()));
    if (!alive) return;
  }
  if (TTabSheet* sheet = PageTabs.Active(); sheet && sheet->Asleep()) sheet->SetAsleep(false);
  FActiveBrowser = browser;
  // Switching tabs while a watch is connected doesn't start a second one.
  if (!sleep_watch_.connected()) WatchForTabsToSleep(SleepAfterSeconds());
  if (FFavoritesMenu) FFavoritesMenu->Webbrowser = browser;
  // Dropped before the checks below, so a tab without a browser or document doesn't leave the
  // previous tab's document current.
  CurrentDocument.reset();
  if (!browser) return;
  if (browser->Document()) {
    CurrentDocument = browser->Document();
    InstallMouseOverSink(*browser);
  }
  SetBackEnabled(browser->FCanGoBack);
  SetForwardEnabled(browser->FCanGoForward);
  // The tag is inverted: 0 while loading can be stopped, 1 when it can't.
  BtnStopNav.Tag = browser->FCanStop ? 0 : 1;
  StatusBar1.SetPanelText(browser->FStatusText);
  if (end_address_edit) {
    ForceAddressText(browser->DisplayAddress());
  } else {
    SetAddressText(browser->DisplayAddress());
  }
  // This keeps the page's own title, even when empty; only the window caption falls back to the
  // tab's caption, and then to the product name alone.
  CurrentPageTitle = browser->FTitle;
  // A tab without a title yet is known by its caption (the address it opened).
  std::string title = browser->FTitle;
  if (title.empty())
    if (TTabSheet* sheet = PageTabs.Active()) title = sheet->Caption();
  SetCaption(title.empty() ? CaptionTable.ProductName : title + " - " + CaptionTable.ProductName);
  SessionChanged();
}

// Offers each open tab that can share its process for this site, with the process it runs in and
// that process's share count. Pick then chooses among them under the limit per site.
TWebbrowser* TfrmMyBrowser::ProcessHostFor(const std::string& url) {
  const auto site = SiteOf(url);
  std::vector<ProcessChoice<TWebbrowser>::Candidate> candidates;
  for (int i = 0; i < PageTabs.Count(); ++i)
    if (TTabSheet* sheet = PageTabs.At(i))
      if (TWebbrowser* browser = sheet->Browser(); browser && browser->CanShareProcessFor(site))
        candidates.push_back({browser, &browser->Process(), browser->ProcessShareCount()});
  return ProcessChoice<TWebbrowser>::Pick(candidates, processes_per_site_);
}

// Builds a tab without bringing it to the front or navigating it; callers do both. The place
// follows the model: with two pinned tabs after the first, `after` 0 gives max(0 + 1, 1 + 2) = 3,
// behind the pinned ones. Returns null when building fails.
TTabSheet* TfrmMyBrowser::AddTab(int after, const std::string& url, const std::string& caption, bool make_view) {
  TTabSheet* sheet = &PageTabs.Insert(after, caption);
  try {
    auto* browser = Gtk::make_managed<TWebbrowser>(*this);
    sheet->SetBrowser(*browser);
    browser->SetSilent(false);
    browser->SetVisible(true);
    sheet->show();
    ConnectBrowser(*browser);
    browser->FCanGoForward = false;
    browser->FCanGoBack = false;
    browser->set_has_tooltip(true);
    // A tab of a site that is open already may run in that site's web process.
    if (!IsBlankAddress(url)) browser->FOpenedForPage = true;
    if (!IsBlankAddress(url) && make_view) {
      // The process is settled here, before the caller navigates.
      browser->ChooseProcess(ProcessHostFor(url), url);
      ShowKnownIcon(*sheet, url);
    }
  } catch (...) {
    // Undo the half-built page.
    RemovePage(*sheet);
    ShowFrontTab();
    return nullptr;
  }
  SessionChanged();
  return sheet;
}

TTabSheet* TfrmMyBrowser::OpenTab(const std::string& url, const std::string& caption) {
  TTabSheet* sheet = AddTab(PageTabs.ActiveIndex(), url, caption);
  if (!sheet) return nullptr;
  TWebbrowser* browser = sheet->Browser();
  // The new tab is the one in front from now on: what acts on "the page"
  // acts on it, also while it loads.
  ActivatePage(PageTabs.IndexOf(sheet));
  ShowFrontTab();
  if (browser && !IsBlankAddress(url)) {
    // Taken before Navigate so that it covers the wait too. The browser is a child of the sheet,
    // so its survival also vouches for the sheet pointer returned below.
    WeakRef<TWebbrowser> opened(browser);
    browser->Navigate(url);
    WBWaitReady(browser);
    // Anything may have happened meanwhile, the page being closed included.
    if (!opened) return nullptr;
  }
  return sheet;
}

void TfrmMyBrowser::OpenTabs(const std::vector<std::string>& addresses) {
  // Weak, since starting one load may close a tab still waiting for its own. With tab 2 in front
  // and no pinned tabs beyond it, A, B and C open at 3, 4 and 5, and the rotation below makes the
  // loading order C, A, B.
  std::vector<std::pair<WeakRef<TWebbrowser>, std::string>> loads;
  TTabSheet* last = nullptr;
  for (const std::string& address : addresses) {
    // Each after the one before it, none in front until all are open, so
    // only the last is shown while it loads.
    TTabSheet* sheet = AddTab(last ? PageTabs.IndexOf(last) : PageTabs.ActiveIndex(), address, address);
    // A tab that failed to open is skipped, and `last` still names the one before it, so the next
    // tab follows that.
    if (!sheet) continue;
    last = sheet;
    if (!IsBlankAddress(address)) loads.emplace_back(WeakRef<TWebbrowser>(sheet->Browser()), address);
  }
  if (last) ActivatePage(PageTabs.IndexOf(last));
  ShowFrontTab();
  // The page in front loads first, the others after it in their order, all
  // side by side.
  if (!loads.empty()) std::rotate(loads.begin(), loads.end() - 1, loads.end());
  for (auto& [browser, address] : loads)
    if (TWebbrowser* alive = browser.get()) alive->Navigate(address);
}

void TfrmMyBrowser::CloseTabNow(TTabSheet& sheet) {
  DiscardFailures([&] {
    // Decided before the removal, which shifts the active index. Closing tab 3 while it is in
    // front makes tab 2 active and needs a refresh; closing tab 1 then only renumbers the front
    // tab to 2.
    const auto decision = PageTabs.DecideClose(PageTabs.IndexOf(&sheet));
    if (decision.keep_and_blank) {
      if (TWebbrowser* first = sheet.Browser()) first->Navigate("about:blank");
      return;
    }
    if (decision.remove_index < 0 || !sheet.Browser()) return;
    RemovePage(sheet);
    // The sheet is destroyed by now, so only the decision may be read.
    if (decision.active_goes) ShowFrontTab();
  });
}

void TfrmMyBrowser::CloseTab1Click(Gtk::Widget*) {
  DiscardFailures([this] {
    if (TTabSheet* front = PageTabs.Active()) CloseTab(*front);
  });
}

void TfrmMyBrowser::PageControlChange() {
  DiscardFailures([this] {
    // Going to another tab ends any edit in the address box.
    ShowFrontTab(true);
    // Asked for afresh, because ShowFrontTab may have lost the browser it began with.
    WBFocus(CurrentBrowser());
  });
}

// ---------------------------------------------------------------- drawing

void TfrmMyBrowser::PageControlDrawTab(const Cairo::RefPtr<Cairo::Context>& cr, int tab_index,
                                       const Gdk::Rectangle& rect, bool active) {
  const bool selected = tab_index == PageControl.get_current_page();
  TTabSheet* sheet = PageTabs.At(tab_index);
  if (!sheet) return;
  const std::string& text = sheet->Caption();

  cr->set_source_rgb(245 / 255.0, 250 / 255.0, 254 / 255.0);
  cr->rectangle(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
  cr->fill();

  const TabStrip::Zones zones = TabStrip::ZonesOf(rect, *sheet);
  DrawTabIcon(cr, *sheet, zones.icon);
  if (zones.sound.get_width() > 0) DrawTabSound(cr, sheet->Sound(), zones.sound);

  // A pinned tab is its icon alone; its caption stays its name for screen readers.
  if (zones.caption.get_width() > 0) {
    Gdk::Rectangle text_rect = rect;
    // Taking 3 pixels off both top and bottom keeps the same middle: for a height of 24, 3 + 18 /
    // 2 = 12.
    if (!active) text_rect = Gdk::Rectangle(rect.get_x(), rect.get_y() + 3, rect.get_width(), rect.get_height() - 6);
    auto layout = Pango::Layout::create(cr);
    layout->set_font_description(TabFont(selected));
    layout->set_text(text);
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    // The clip set here cuts a long caption at its zone and must be lifted before the close glyph
    // is drawn.
    cr->save();
    cr->rectangle(zones.caption.get_x(), zones.caption.get_y(), zones.caption.get_width(), zones.caption.get_height());
    cr->clip();
    // A sleeping tab's caption is a little lighter.
    const double ink = sheet->Asleep() ? 0.45 : 0.0;
    cr->set_source_rgb(ink, ink, ink);
    // Centred in the tab, but never over the icon or the marks at the right.
    const double centred = text_rect.get_x() + (text_rect.get_width() - width) / 2.0;
    // In a tab from 0 to 120 with a caption zone from 24 to 100, a text 40 wide starts at min(40,
    // 60) = 40. One 90 wide gets min(15, 10) = 10, is raised to 24, and loses its end to the clip.
    const double last = zones.caption.get_x() + zones.caption.get_width() - width;
    const double x = std::max<double>(zones.caption.get_x(), std::min(centred, last));
    cr->move_to(x, text_rect.get_y() + (text_rect.get_height() - height) / 2.0);
    layout->show_in_cairo_context(cr);
    cr->restore();
  }

  if (zones.close.get_width() == 0) return;
  const double glyph_x = zones.close.get_x();
  const double glyph_y = rect.get_y() + 2;
  if (ImageList1) {
    // paint fills the whole clip, but cairo treats everything outside the pixbuf as transparent,
    // so only the glyph appears.
    Gdk::Cairo::set_source_pixbuf(cr, ImageList1, glyph_x, glyph_y);
    cr->paint();
  } else {
    DrawFallbackCloseGlyph(cr, glyph_x, glyph_y);
  }
}

// ---------------------------------------------------------------- presses

bool TfrmMyBrowser::PageControlMouseDown(unsigned button, bool double_click, int x, int y) {
  // Off the tabs this is -1, which gives a null sheet and leaves the zones empty, so neither zone
  // test can succeed.
  const int index = PageTabs.TabAt(x, y);
  TTabSheet* sheet = PageTabs.At(index);
  TabStrip::Zones zones;
  if (sheet) zones = TabStrip::ZonesOf(PageTabs.TabRect(index), *sheet);
  const bool in_close_zone = TabStrip::Inside(zones.close, x, y);
  const bool in_sound_zone = TabStrip::Inside(zones.sound, x, y);
  // Decide remembers whether the last press closed or muted a tab, so it must be asked exactly
  // once for each press.
  switch (strip_presses_.Decide({button, double_click, sheet != nullptr, in_close_zone, in_sound_zone})) {
    case StripAction::kLeaveToStrip: return false;
    case StripAction::kMenu:
      if (sheet) {
        ShowTabMenu(*sheet);
      } else {
        PmApp.popup_at_pointer(nullptr);
      }
      return true;
    case StripAction::kToggleSound:
      if (sheet) ToggleTabSound(*sheet);
      return true;
    case StripAction::kClose:
      // The sheet may be gone after this, so nothing below reads it.
      if (sheet) CloseTab(*sheet);
      return true;
    // Reported as taken, so the second press after a close doesn't select the tab that moved under
    // the pointer.
    case StripAction::kNothing: return true;
  }
  return false;
}

}  // namespace velnor
