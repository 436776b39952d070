// The tabs' faces (icon, spinner, speaker mark) and the tab menu.
#include "main/tab_faces.h"

#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <gtkmm/separatormenuitem.h>

#include <cmath>
#include <numbers>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "webbrowser/site_icons.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {
namespace {

constexpr int kSpinnerSteps = 12;

// Draws a sheet 9 wide and 12 high whose top right corner is cut from (x + 6, y) to (x + 9, y +
// 3). The half pixels in x and y put the one-pixel outline on pixel centres, which keeps it sharp.
void DrawPlainPage(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::Rectangle& zone) {
  const double x = zone.get_x() + 3.5;
  const double y = zone.get_y() + 1.5;
  cr->move_to(x, y);
  cr->line_to(x + 6, y);
  cr->line_to(x + 9, y + 3);
  cr->line_to(x + 9, y + 12);
  cr->line_to(x, y + 12);
  cr->close_path();
  cr->set_source_rgb(1, 1, 1);
  // The path is kept for the stroke below, which outlines the same shape.
  cr->fill_preserve();
  cr->set_source_rgb(0.5, 0.55, 0.62);
  cr->set_line_width(1);
  cr->stroke();
}

// Draws a faint full ring with a darker arc of 135 degrees over it. Each step turns the arc's
// start by 30 degrees: step 3 gives 2π * 3 / 12 = π/2, straight down, and so does step 15, since
// the count is taken modulo 12.
void DrawSpinner(const Cairo::RefPtr<Cairo::Context>& cr, int step, const Gdk::Rectangle& zone) {
  const double cx = zone.get_x() + zone.get_width() / 2.0;
  const double cy = zone.get_y() + zone.get_height() / 2.0;
  const double start = 2 * std::numbers::pi * (step % kSpinnerSteps) / kSpinnerSteps;
  cr->set_line_width(2);
  cr->set_source_rgba(0.2, 0.4, 0.75, 0.25);
  cr->arc(cx, cy, 5.5, 0, 2 * std::numbers::pi);
  cr->stroke();
  cr->set_source_rgb(0.2, 0.4, 0.75);
  cr->arc(cx, cy, 5.5, start, start + 1.5 * std::numbers::pi / 2);
  cr->stroke();
}

}  // namespace

// Loading comes first, so a tab that still has an icon shows the spinner until its page is done.
void DrawTabIcon(const Cairo::RefPtr<Cairo::Context>& cr, const TTabSheet& sheet, const Gdk::Rectangle& zone) {
  cr->save();
  if (sheet.Loading()) {
    DrawSpinner(cr, sheet.SpinnerStep(), zone);
  } else if (sheet.Icon()) {
    Gdk::Cairo::set_source_pixbuf(cr, sheet.Icon(), zone.get_x(), zone.get_y());
    cr->rectangle(zone.get_x(), zone.get_y(), zone.get_width(), zone.get_height());
    // The paint below fills the whole clip, so it is held to the zone; the restore at the end
    // lifts the clip again for whatever the caller draws next.
    cr->clip();
    cr->paint_with_alpha(sheet.Asleep() ? 0.55 : 1.0);
  } else {
    DrawPlainPage(cr, zone);
  }
  cr->restore();
}

// The mark has a fixed size, placed from the zone's left edge and vertical middle. Both the cross
// and the outer wave reach about 16 pixels from that edge, so a narrower zone would not hold them.
void DrawTabSound(const Cairo::RefPtr<Cairo::Context>& cr, TabSound sound, const Gdk::Rectangle& zone) {
  if (sound == TabSound::kSilent) return;
  cr->save();
  const double x = zone.get_x() + 2;
  const double cy = zone.get_y() + zone.get_height() / 2.0;
  cr->set_source_rgb(0.25, 0.3, 0.38);
  cr->move_to(x, cy - 2);
  cr->line_to(x + 3, cy - 2);
  cr->line_to(x + 7, cy - 6);
  cr->line_to(x + 7, cy + 6);
  cr->line_to(x + 3, cy + 2);
  cr->line_to(x, cy + 2);
  cr->close_path();
  cr->fill();
  cr->set_line_width(1.5);
  if (sound == TabSound::kMuted) {
    cr->set_source_rgb(0.75, 0.15, 0.15);
    cr->move_to(x + 9, cy - 3);
    cr->line_to(x + 14, cy + 3);
    cr->move_to(x + 14, cy - 3);
    cr->line_to(x + 9, cy + 3);
  } else {
    cr->arc(x + 7, cy, 4, -0.9, 0.9);
    // Without a new sub-path cairo would join the end of the first wave to the start of the second
    // with a straight line.
    cr->begin_new_sub_path();
    cr->arc(x + 7, cy, 7, -0.9, 0.9);
  }
  cr->stroke();
  cr->restore();
}

// ---------------------------------------------------------------- faces

void TfrmMyBrowser::WebBrowser1FaceChange(BrowserControl& sender) {
  TTabSheet* sheet = SheetOf(sender);
  // Without a view there is no page state to read, and the tab keeps the face it had.
  if (!sheet || !sender.HasView()) return;
  WebKitWebView* view = sender.View();
  const bool loading = webkit_web_view_is_loading(view);
  sheet->SetLoading(loading);
  // A new page drops the old icon as it starts; the spinner stands in for it
  // until the page gives its own, or has finished without one.
  if (auto icon = site_icons::FromSurface(webkit_web_view_get_favicon(view))) {
    sheet->SetIcon(icon);
  } else if (!loading) {
    sheet->SetIcon({});
  }
  // Muting is looked at first, so a muted page shows the muted mark whether or not it is playing.
  if (webkit_web_view_get_is_muted(view)) {
    sheet->SetSound(TabSound::kMuted);
  } else {
    sheet->SetSound(webkit_web_view_is_playing_audio(view) ? TabSound::kPlaying : TabSound::kSilent);
  }
}

void TfrmMyBrowser::ShowKnownIcon(TTabSheet& sheet, const std::string& address) {
  // The sheet's lifetime guards the answer: it may have closed by then.
  site_icons::IconFor(address, sheet.Lifetime(), [&sheet](const Glib::RefPtr<Gdk::Pixbuf>& icon) {
    // The answer may come late; an icon the sheet has received in the meantime is kept.
    if (icon && !sheet.Icon()) sheet.SetIcon(icon);
  });
}

// Changes only the view. The tab's speaker mark is set from the view's state in
// WebBrowser1FaceChange, not here.
void TfrmMyBrowser::ToggleTabSound(TTabSheet& sheet) {
  TWebbrowser* browser = sheet.Browser();
  if (!browser || !browser->HasView()) return;
  WebKitWebView* view = browser->View();
  webkit_web_view_set_is_muted(view, !webkit_web_view_get_is_muted(view));
}

// ---------------------------------------------------------------- the tab menu

TTabSheet* TfrmMyBrowser::DuplicateTab(TTabSheet& sheet) {
  TWebbrowser* browser = sheet.Browser();
  if (!browser) return nullptr;
  // The copy comes with the page's back/forward list, not pinned.
  TabDetails details = DetailsOfTab(PageTabs.IndexOf(&sheet));
  details.pinned = false;
  TTabSheet* copy = AddKeptTab(PageTabs.IndexOf(&sheet), browser->DisplayAddress(), details);
  if (!copy) return nullptr;
  // The copy takes over the look of the original before it is shown, so it does not start with an
  // empty face.
  if (sheet.Icon()) copy->SetIcon(sheet.Icon());
  copy->SetCaption(sheet.Caption());
  // Shown, and so loaded.
  ActivatePage(PageTabs.IndexOf(copy));
  ShowFrontTab(true);
  return copy;
}

// With `others` true this closes the other tabs, with false those to the right, as the two menu
// commands pass it. The list is gathered first, because closing a tab changes the strip, and held
// weakly, because a sheet may be gone by its turn.
void TfrmMyBrowser::CloseTabsByCommand(TTabSheet& sheet, bool others) {
  std::vector<WeakRef<TTabSheet>> closing;
  for (TTabSheet* closed : PageTabs.ClosedByCommand(PageTabs.IndexOf(&sheet), others)) closing.emplace_back(closed);
  // Each page is asked; a question may wait while other tabs close.
  for (const WeakRef<TTabSheet>& closed : closing)
    if (TTabSheet* still = closed.get()) CloseTab(*still);
}

// Builds a new menu for each call. Captions and greyed items reflect the tab as it is now, while
// the actions look at the tab again when they are chosen.
void TfrmMyBrowser::ShowTabMenu(TTabSheet& sheet) {
  auto menu = std::make_unique<Gtk::Menu>();
  if (auto accessible = menu->get_accessible()) accessible->set_name("标签页菜单");
  WeakRef<TTabSheet> pressed(&sheet);
  TWebbrowser* browser = sheet.Browser();
  const bool has_view = browser && browser->HasView();
  // The item outlives this call, so it holds the weak reference and the action by value. If the
  // tab has closed while the menu was open, choosing the item does nothing.
  const auto add = [&](const std::string& caption, bool enabled, std::function<void(TTabSheet&)> act) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>(caption);
    item->set_sensitive(enabled);
    item->signal_activate().connect([pressed, act = std::move(act)] {
      DiscardFailures([&] {
        if (TTabSheet* still = pressed.get()) act(*still);
      });
    });
    menu->append(*item);
  };
  const auto separator = [&] { menu->append(*Gtk::make_managed<Gtk::SeparatorMenuItem>()); };
  const int index = PageTabs.IndexOf(&sheet);

  add("新建标签页", true, [this](TTabSheet& at) {
    // The menu can belong to a tab that is not in front, so that tab is activated before the new
    // one opens.
    ActivatePage(PageTabs.IndexOf(&at));
    OpenNewTab(BrowserControl::HomeAddress(), true);
  });
  separator();
  add("重新加载", browser != nullptr, [](TTabSheet& at) {
    // The browser is looked up again here rather than captured when the menu was built.
    if (TWebbrowser* page = at.Browser()) page->Refresh();
  });
  add("复制标签页", browser != nullptr, [this](TTabSheet& at) { DuplicateTab(at); });
  add(sheet.Pinned() ? "取消固定" : "固定标签页", true, [this](TTabSheet& at) {
    at.SetPinned(!at.Pinned());
    SessionChanged();
  });
  // `has_view` guards the call to View(); a tab without a view gets the mute caption, greyed out.
  const bool muted = has_view && webkit_web_view_get_is_muted(browser->View());
  add(muted ? "取消静音" : "静音标签页", has_view, [this](TTabSheet& at) { ToggleTabSound(at); });
  separator();
  add("关闭标签页", true, [this](TTabSheet& at) { CloseTab(at); });
  // Asks the same rule that CloseTabsByCommand follows, so the item is greyed out exactly when it
  // would close nothing.
  add("关闭其他标签页", !PageTabs.ClosedByCommand(index, true).empty(),
      [this](TTabSheet& at) { CloseTabsByCommand(at, true); });
  add("关闭右侧标签页", !PageTabs.ClosedByCommand(index, false).empty(),
      [this](TTabSheet& at) { CloseTabsByCommand(at, false); });
  separator();
  add("重新打开关闭的标签页", !ClosedTabs().empty(), [this](TTabSheet&) { ReopenClosedTab(); });

  menu->attach_to_widget(*this);
  menu->show_all();
  // Given no event, GTK places the menu by the event being handled.
  menu->popup_at_pointer(nullptr);
  // The menu shown before goes now that it is hidden.
  tab_menu_ = std::move(menu);
}

}  // namespace velnor
