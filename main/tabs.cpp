// The tab strip: opening, closing and switching pages, and the drawn tabs.
#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <cmath>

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

// Leading and trailing blanks and control characters do not count.
bool BlankAddress(const std::string& text) {
  for (unsigned char c : text)
    if (c > ' ') return false;
  return true;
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

void TWebbrowser::CloseRequested() { owner_.CloseTab1Click(this); }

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
  if (auto accessible = get_accessible()) accessible->set_name(sheet_.Caption());
  set_tooltip_text(sheet_.Caption());
  queue_draw();
}

bool TTabLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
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
  tabs_.Remove(index);
  switching_from_code_ = true;
  PageControl.remove_page(index);
  switching_from_code_ = false;
  // The page, and its browser with it, go now.
  std::erase_if(sheets_, [&](const std::unique_ptr<TTabSheet>& owned) { return owned.get() == &sheet; });
}

TTabSheet* TfrmMyBrowser::OpenTab(const std::string& url, const std::string& caption) {
  TTabSheet* sheet = sheets_.emplace_back(std::make_unique<TTabSheet>()).get();
  TWebbrowser* browser = nullptr;
  try {
    const int index = tabs_.InsertAfterActive(sheet);
    switching_from_code_ = true;
    PageControl.insert_page(*sheet, MakeTabLabel(*sheet), index);
    switching_from_code_ = false;
    sheet->SetCaption(caption);
    browser = Gtk::make_managed<TWebbrowser>(*this);
    sheet->pack_start(*browser, Gtk::PACK_EXPAND_WIDGET);
    browser->SetSilent(false);
    browser->SetVisible(true);
    sheet->show();
    ActivatePage(tabs_.IndexOf(sheet));
    ConnectBrowser(*browser, false);
    browser->FCanGoForward = false;
    browser->FCanGoBack = false;
    browser->set_has_tooltip(true);
  } catch (...) {
    // Undo the half-built page.
    switching_from_code_ = false;
    if (tabs_.IndexOf(sheet) > 0) {
      RemovePage(*sheet);
    } else {
      std::erase_if(sheets_, [&](const std::unique_ptr<TTabSheet>& owned) { return owned.get() == sheet; });
    }
    return nullptr;
  }

  if (!BlankAddress(url)) {
    WeakRef<TWebbrowser> opened(browser);
    browser->Navigate(url);
    WBWaitReady(browser);
    // Anything may have happened meanwhile, the page being closed included.
    if (!opened) return nullptr;
  }
  if (FFavoritesMenu) FFavoritesMenu->Webbrowser = browser;
  FActiveBrowser = browser;
  return sheet;
}

void TfrmMyBrowser::CloseTab1Click(Gtk::Widget*) {
  DiscardFailures([this] {
    const auto decision = tabs_.DecideCloseActive();
    if (decision.keep_and_blank) {
      if (TWebbrowser* active = FActiveBrowser.get()) active->Navigate("about:blank");
      return;
    }
    TTabSheet* sheet = tabs_.At(decision.remove_index);
    if (!sheet || !sheet->Browser()) return;
    RemovePage(*sheet);
    ActivatePage(decision.activate_index);
    TWebbrowser* browser = tabs_.Active() ? tabs_.Active()->Browser() : nullptr;
    FActiveBrowser = browser;
    if (FFavoritesMenu) FFavoritesMenu->Webbrowser = browser;
    if (!browser) return;
    SetAddressText(browser->LocationURL());
    CurrentDocument.reset();
    if (browser->Document()) {
      CurrentDocument = browser->Document();
      InstallMouseOverSink(*browser);
    }
  });
}

void TfrmMyBrowser::PageControlChange() {
  DiscardFailures([this] {
    SetBackEnabled(false);
    SetForwardEnabled(false);
    TWebbrowser* browser = tabs_.Active() ? tabs_.Active()->Browser() : nullptr;
    if (!browser) return;
    FActiveBrowser = browser;
    CurrentDocument.reset();
    if (browser->Document()) {
      CurrentDocument = browser->Document();
      InstallMouseOverSink(*browser);
    }
    WBFocus(browser);
    if (FFavoritesMenu) FFavoritesMenu->Webbrowser = browser;
    SetBackEnabled(browser->FCanGoBack);
    SetForwardEnabled(browser->FCanGoForward);
    SetAddressText(browser->LocationURL());
    SetCaption(browser->FTitle + " - " + CaptionTable.ProductName);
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

void TfrmMyBrowser::PageControlMouseDown(unsigned button, bool double_click, int x, int) {
  if (button == 1 && double_click) {
    CloseTab1Click(&PageControl);
    return;
  }
  const Gdk::Rectangle r = TabRect(PageControl.get_current_page());
  if (x > r.get_x() + r.get_width() - kCloseZone) CloseTab1Click(&PageControl);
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
  const Gdk::Rectangle first = TabRect(0);
  if (y < 0 || y >= first.get_y() + first.get_height()) return false;

  const bool double_click = event->type == GDK_2BUTTON_PRESS;
  if (event->type == GDK_3BUTTON_PRESS) return true;
  if (event->type == GDK_BUTTON_PRESS) {
    // The second press of a double click arrives twice: as a press and as the
    // double click. Only the double click counts, as it does on the desktop
    // the tab rules come from.
    int double_time = 400;
    int double_distance = 5;
    auto settings = Gtk::Settings::get_default();
    if (settings) {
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

    // The press selects the tab under it first, as a click on a tab does.
    for (int i = 0; i < tabs_.Count(); ++i) {
      const Gdk::Rectangle r = TabRect(i);
      if (x >= r.get_x() && x < r.get_x() + r.get_width() && i != PageControl.get_current_page()) {
        PageControl.set_current_page(i);  // raises the switch as the user's
        break;
      }
    }
  } else {
    last_press_time_ = 0;
  }
  PageControlMouseDown(event->button, double_click, x, y);
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) PmApp.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
  return true;
}

}  // namespace velnor
