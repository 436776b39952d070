// The tab strip: opening, closing and switching pages, and the drawn tabs.
#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/guard.h"
#include "platform/product.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {
namespace {

constexpr int kCloseZone = 20;
constexpr int kGlyphSize = 16;
constexpr int kTabHeight = 22;
constexpr const char* kTabFont = "宋体, SimSun, AR PL UMing CN, serif 11";

Pango::FontDescription TabFont(bool bold) {
  Pango::FontDescription font(kTabFont);
  font.set_weight(bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
  return font;
}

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

void TWebbrowser::CloseRequested() {
  if (TTabSheet* sheet = owner_.SheetOf(*this)) owner_.CloseTab(*sheet);
}

TTabSheet::TTabSheet() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

void TTabSheet::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (label_) label_->CaptionChanged();
}

TWebbrowser* TTabSheet::Browser() {
  std::vector<Gtk::Widget*> children = get_children();
  if (children.empty()) return nullptr;
  return dynamic_cast<TWebbrowser*>(children.front());
}

TTabLabel::TTabLabel(TfrmMyBrowser& window, TTabSheet& sheet) : window_(window), sheet_(sheet) {
  sheet.SetLabel(this);
  CaptionChanged();
}

void TTabLabel::CaptionChanged() {
  auto layout = create_pango_layout(sheet_.Caption());
  layout->set_font_description(TabFont(true));
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  // Room for the text and, at the right, the close zone.
  set_size_request(std::max(48, width + 12 + kCloseZone), kTabHeight);
  window_.NamePageTab(sheet_);
  set_tooltip_text(sheet_.Caption());
  queue_draw();
}

bool TTabLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Every repaint of the page below reaches the labels too; a label draws
  // only when some of it is to be painted.
  GdkRectangle damaged;
  if (!gdk_cairo_get_clip_rectangle(cr->cobj(), &damaged)) return true;
  const int index = window_.Tabs().IndexOf(&sheet_);
  if (index < 0) return true;
  const Gdk::Rectangle rect(0, 0, get_allocated_width(), get_allocated_height());
  DiscardFailures([&] { window_.PageControlDrawTab(cr, index, rect, index == window_.PageControl.get_current_page()); });
  return true;
}

Gtk::Widget& TfrmMyBrowser::MakeTabLabel(TTabSheet& sheet) {
  auto* label = Gtk::make_managed<TTabLabel>(*this, sheet);
  label->show();
  return *label;
}

// ---------------------------------------------------------------- rules

TWebbrowser* TfrmMyBrowser::CurrentBrowser() {
  TWebbrowser* browser = nullptr;
  DiscardFailures([&] {
    if (TTabSheet* sheet = tabs_.Active()) browser = sheet->Browser();
  });
  return browser;
}

TTabSheet* TfrmMyBrowser::SheetOf(const TWebBrowser& browser) {
  for (int i = 0; i < tabs_.Count(); ++i)
    if (TTabSheet* sheet = tabs_.At(i); sheet && sheet->Browser() == &browser) return sheet;
  return nullptr;
}

void TfrmMyBrowser::NamePageTab(TTabSheet& sheet) {
  // Assistive technology reads the notebook's page tab, not the drawn label.
  const int index = PageControl.page_num(sheet);
  if (index < 0) return;
  AtkObject* strip = gtk_widget_get_accessible(GTK_WIDGET(PageControl.gobj()));
  AtkObject* page_tab = strip ? atk_object_ref_accessible_child(strip, index) : nullptr;
  if (!page_tab) return;
  atk_object_set_name(page_tab, sheet.Caption().c_str());
  g_object_unref(page_tab);
}

void TfrmMyBrowser::ActivatePage(int index) {
  tabs_.Activate(index);
  switching_from_code_ = true;
  PageControl.set_current_page(tabs_.ActiveIndex());
  switching_from_code_ = false;
  PageControl.queue_draw();
}

void TfrmMyBrowser::RemovePage(TTabSheet& sheet) {
  const int index = tabs_.IndexOf(&sheet);
  if (index <= 0) return;
  RememberClosedTab(sheet);
  tabs_.Remove(index);
  switching_from_code_ = true;
  PageControl.remove_page(index);
  switching_from_code_ = false;
  // The page, and its browser with it, go now.
  std::erase_if(sheets_, [&](const std::unique_ptr<TTabSheet>& owned) { return owned.get() == &sheet; });
  SessionChanged();
}

void TfrmMyBrowser::ShowFrontTab(bool end_address_edit) {
  TWebbrowser* browser = CurrentBrowser();
  if (home_waits_ && browser && browser == WebBrowser1) {
    home_waits_ = false;
    browser->GoHome();
  }
  FActiveBrowser = browser;
  if (FFavoritesMenu) FFavoritesMenu->Webbrowser = browser;
  CurrentDocument.reset();
  if (!browser) return;
  if (browser->Document()) {
    CurrentDocument = browser->Document();
    InstallMouseOverSink(*browser);
  }
  SetBackEnabled(browser->FCanGoBack);
  SetForwardEnabled(browser->FCanGoForward);
  BtnStopNav.Tag = browser->FCanStop ? 0 : 1;
  StatusBar1.SetPanelText(browser->FStatusText);
  if (end_address_edit) {
    ForceAddressText(browser->DisplayAddress());
  } else {
    SetAddressText(browser->DisplayAddress());
  }
  CurrentPageTitle = browser->FTitle;
  // A tab without a title yet is known by its caption (the address it opened).
  std::string title = browser->FTitle;
  if (title.empty())
    if (TTabSheet* sheet = tabs_.Active()) title = sheet->Caption();
  SetCaption(title.empty() ? CaptionTable.ProductName : title + " - " + CaptionTable.ProductName);
  SessionChanged();
}

TWebbrowser* TfrmMyBrowser::ProcessHostFor(const std::string& url) {
  const auto site = SiteOf(url);
  std::vector<ProcessChoice<TWebbrowser>::Candidate> candidates;
  for (int i = 0; i < tabs_.Count(); ++i)
    if (TTabSheet* sheet = tabs_.At(i))
      if (TWebbrowser* browser = sheet->Browser(); browser && browser->CanShareProcessFor(site))
        candidates.push_back({browser, &browser->Process(), browser->ProcessShareCount()});
  return ProcessChoice<TWebbrowser>::Pick(candidates, processes_per_site_);
}

TTabSheet* TfrmMyBrowser::AddTab(int after, const std::string& url, const std::string& caption) {
  TTabSheet* sheet = sheets_.emplace_back(std::make_unique<TTabSheet>()).get();
  try {
    const int index = tabs_.InsertAfter(after, sheet);
    switching_from_code_ = true;
    PageControl.insert_page(*sheet, MakeTabLabel(*sheet), index);
    switching_from_code_ = false;
    sheet->SetCaption(caption);
    auto* browser = Gtk::make_managed<TWebbrowser>(*this);
    sheet->pack_start(*browser, Gtk::PACK_EXPAND_WIDGET);
    browser->SetSilent(false);
    browser->SetVisible(true);
    sheet->show();
    ConnectBrowser(*browser);
    browser->FCanGoForward = false;
    browser->FCanGoBack = false;
    browser->set_has_tooltip(true);
    // A tab of a site that is open already may run in that site's web process.
    if (!IsBlankAddress(url)) browser->ChooseProcess(ProcessHostFor(url), url);
  } catch (...) {
    // Undo the half-built page.
    switching_from_code_ = false;
    if (tabs_.IndexOf(sheet) > 0) {
      RemovePage(*sheet);
      ActivatePage(tabs_.ActiveIndex());
      ShowFrontTab();
    } else {
      std::erase_if(sheets_, [&](const std::unique_ptr<TTabSheet>& owned) { return owned.get() == sheet; });
    }
    return nullptr;
  }
  SessionChanged();
  return sheet;
}

TTabSheet* TfrmMyBrowser::OpenTab(const std::string& url, const std::string& caption) {
  TTabSheet* sheet = AddTab(tabs_.ActiveIndex(), url, caption);
  if (!sheet) return nullptr;
  TWebbrowser* browser = sheet->Browser();
  // The new tab is the one in front from now on: what acts on "the page"
  // acts on it, also while it loads.
  ActivatePage(tabs_.IndexOf(sheet));
  ShowFrontTab();
  if (browser && !IsBlankAddress(url)) {
    WeakRef<TWebbrowser> opened(browser);
    browser->Navigate(url);
    WBWaitReady(browser);
    // Anything may have happened meanwhile, the page being closed included.
    if (!opened) return nullptr;
  }
  return sheet;
}

void TfrmMyBrowser::OpenTabs(const std::vector<std::string>& addresses) {
  std::vector<std::pair<WeakRef<TWebbrowser>, std::string>> loads;
  TTabSheet* last = nullptr;
  for (const std::string& address : addresses) {
    // Each after the one before it, none in front until all are open, so
    // only the last is shown while it loads.
    TTabSheet* sheet = AddTab(last ? tabs_.IndexOf(last) : tabs_.ActiveIndex(), address, address);
    if (!sheet) continue;
    last = sheet;
    if (!IsBlankAddress(address)) loads.emplace_back(WeakRef<TWebbrowser>(sheet->Browser()), address);
  }
  if (last) ActivatePage(tabs_.IndexOf(last));
  ShowFrontTab();
  // The page in front loads first, the others after it in their order, all
  // side by side.
  if (!loads.empty()) std::rotate(loads.begin(), loads.end() - 1, loads.end());
  for (auto& [browser, address] : loads)
    if (TWebbrowser* alive = browser.get()) alive->Navigate(address);
}

void TfrmMyBrowser::CloseTab(TTabSheet& sheet) {
  DiscardFailures([&] {
    const auto decision = tabs_.DecideClose(tabs_.IndexOf(&sheet));
    if (decision.keep_and_blank) {
      if (TWebbrowser* first = sheet.Browser()) first->Navigate("about:blank");
      return;
    }
    if (decision.remove_index < 0 || !sheet.Browser()) return;
    RemovePage(sheet);
    // The notebook may have moved to another page as the page went.
    ActivatePage(tabs_.ActiveIndex());
    if (decision.active_goes) ShowFrontTab();
  });
}

void TfrmMyBrowser::CloseTab1Click(Gtk::Widget*) {
  DiscardFailures([this] {
    if (TTabSheet* front = tabs_.Active()) CloseTab(*front);
  });
}

void TfrmMyBrowser::PageControlChange() {
  DiscardFailures([this] {
    // Going to another tab ends any edit in the address box.
    ShowFrontTab(true);
    WBFocus(CurrentBrowser());
  });
}

// ---------------------------------------------------------------- drawing

void TfrmMyBrowser::PageControlDrawTab(const Cairo::RefPtr<Cairo::Context>& cr, int tab_index,
                                       const Gdk::Rectangle& rect, bool active) {
  const bool selected = tab_index == PageControl.get_current_page();
  TTabSheet* sheet = tabs_.At(tab_index);
  const std::string text = sheet ? sheet->Caption() : std::string();

  cr->set_source_rgb(245 / 255.0, 250 / 255.0, 254 / 255.0);
  cr->rectangle(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
  cr->fill();

  Gdk::Rectangle text_rect = rect;
  if (!active) text_rect = Gdk::Rectangle(rect.get_x(), rect.get_y() + 3, rect.get_width(), rect.get_height() - 6);

  auto layout = Pango::Layout::create(cr);
  layout->set_font_description(TabFont(selected));
  layout->set_text(text);
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  cr->set_source_rgb(0, 0, 0);
  cr->move_to(text_rect.get_x() + (text_rect.get_width() - width) / 2.0,
              text_rect.get_y() + (text_rect.get_height() - height) / 2.0);
  layout->show_in_cairo_context(cr);

  const double glyph_x = rect.get_x() + rect.get_width() - kCloseZone;
  const double glyph_y = rect.get_y() + 2;
  if (ImageList1) {
    Gdk::Cairo::set_source_pixbuf(cr, ImageList1, glyph_x, glyph_y);
    cr->paint();
  } else {
    DrawFallbackCloseGlyph(cr, glyph_x, glyph_y);
  }
}

Gdk::Rectangle TfrmMyBrowser::TabRect(int tab_index) {
  TTabSheet* sheet = tabs_.At(tab_index);
  if (!sheet || !sheet->Label()) return Gdk::Rectangle();
  int x = 0;
  int y = 0;
  sheet->Label()->translate_coordinates(PageControl, 0, 0, x, y);
  return Gdk::Rectangle(x, y, sheet->Label()->get_allocated_width(), sheet->Label()->get_allocated_height());
}

// ---------------------------------------------------------------- presses

int TfrmMyBrowser::TabAt(int x, int y) {
  for (int i = 0; i < tabs_.Count(); ++i) {
    TTabSheet* sheet = tabs_.At(i);
    // Tabs scrolled out of the strip are not shown, whatever their old place.
    if (!sheet || !sheet->Label() || !sheet->Label()->get_mapped()) continue;
    const Gdk::Rectangle r = TabRect(i);
    if (x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() && y < r.get_y() + r.get_height())
      return i;
  }
  return -1;
}

bool TfrmMyBrowser::PageControlMouseDown(unsigned button, bool double_click, int x, int y) {
  const int index = TabAt(x, y);
  TTabSheet* sheet = tabs_.At(index);
  if (button == 3) {
    if (!double_click) PmApp.popup_at_pointer(nullptr);
    return true;  // the strip's menu; nothing closes
  }
  if (!sheet) {
    last_press_closed_ = false;
    return false;  // empty strip space or a scroll arrow
  }
  if (button == 2) {
    if (!double_click) CloseTab(*sheet);
    return true;
  }
  if (button != 1) return false;
  if (double_click) {
    // A double click closes the tab it lands on, unless its first press
    // already closed one (the next tab has moved under the pointer since).
    if (!last_press_closed_) CloseTab(*sheet);
    last_press_closed_ = false;
    return true;
  }
  const Gdk::Rectangle r = TabRect(index);
  last_press_closed_ = x >= r.get_x() + r.get_width() - kCloseZone;
  if (!last_press_closed_) return false;  // the strip selects the tab
  CloseTab(*sheet);
  return true;
}

bool TfrmMyBrowser::OnTabStripPress(GdkEventButton* event) {
  // Only presses on the tab headers; the pages handle their own.
  int origin_x = 0;
  int origin_y = 0;
  get_window()->get_origin(origin_x, origin_y);
  int strip_x = 0;
  int strip_y = 0;
  PageControl.translate_coordinates(*this, 0, 0, strip_x, strip_y);
  const int x = static_cast<int>(event->x_root) - origin_x - strip_x;
  const int y = static_cast<int>(event->y_root) - origin_y - strip_y;
  const Gdk::Rectangle front = TabRect(PageControl.get_current_page());
  if (y < 0 || y >= front.get_y() + front.get_height()) return false;

  if (event->type == GDK_3BUTTON_PRESS) return true;
  if (event->type == GDK_BUTTON_PRESS) {
    // The second press of a double click arrives twice: as a press and as
    // the double click. Only the double click counts.
    int double_time = 400;
    int double_distance = 5;
    if (auto settings = Gtk::Settings::get_default()) {
      double_time = settings->property_gtk_double_click_time().get_value();
      double_distance = settings->property_gtk_double_click_distance().get_value();
    }
    const bool second_click = event->button == last_press_button_ &&
                              event->time - last_press_time_ <= static_cast<guint32>(double_time) &&
                              std::abs(event->x_root - last_press_x_) <= double_distance &&
                              std::abs(event->y_root - last_press_y_) <= double_distance;
    last_press_time_ = event->time;
    last_press_x_ = event->x_root;
    last_press_y_ = event->y_root;
    last_press_button_ = event->button;
    if (second_click) return true;
  } else {
    last_press_time_ = 0;
  }
  return PageControlMouseDown(event->button, event->type == GDK_2BUTTON_PRESS, x, y);
}

}  // namespace velnor
