/*
 * Keeps three views of a row of tabs in step: the sheets it owns, the order and active index in
 * model_, and the pages of a GTK notebook. Changes made by code go to the model first and then to
 * the notebook with from_code_ raised, so that the notebook's signals are not taken for the
 * user's. The user's own switches and drags run the other way, from a signal into the model and on
 * to the handlers. Each sheet holds what its tab shows and passes changes to its label, which
 * sizes itself and is drawn by the paint handler.
 */
#include "main/tab_strip.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "main/main_window.h"
#include "platform/base/guard.h"

namespace velnor {
namespace {

constexpr int kTabHeight = 22;
constexpr int kMinimumTabWidth = 48;
constexpr int kIconSize = 16;
constexpr int kCaptionGap = 2;       // between the icon and the caption's room
constexpr unsigned kSpinnerMs = 80;  // a turn of twelve steps a second
// The families are tried in order, so a system without the first falls back to a later one.
constexpr const char* kTabFont = "宋体, SimSun, AR PL UMing CN, serif 11";

}  // namespace

Pango::FontDescription TabFont(bool bold) {
  Pango::FontDescription font(kTabFont);
  font.set_weight(bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
  return font;
}

// ---------------------------------------------------------------- pages

TTabSheet::TTabSheet() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

// The timer's callback holds a bare `this`, so it must be gone before the sheet is.
TTabSheet::~TTabSheet() { spinner_.disconnect(); }

// label_ is null until a label is made for the sheet; a caption set before that is picked up by
// the label's constructor.
void TTabSheet::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (label_) label_->CaptionChanged();
}

void TTabSheet::SetTitle(const std::string& title) {
  title_ = title;
  if (label_) label_->TitleChanged();
}

// Every icon gets the same room, so a new one needs a redraw but no new width.
void TTabSheet::SetIcon(const Glib::RefPtr<Gdk::Pixbuf>& icon) {
  icon_ = icon;
  if (label_) label_->queue_draw();
}

// In a strip, PinChanged sets the flag, because the tab may also have to move. A sheet outside a
// strip only changes its own flag.
void TTabSheet::SetPinned(bool pinned) {
  if (strip_) {
    strip_->PinChanged(*this, pinned);
    return;
  }
  pinned_ = pinned;
  if (label_) label_->CaptionChanged();
}

void TTabSheet::SetLoading(bool loading) {
  // A repeated true would start a second timer and lose the connection to the first, which could
  // then no longer be stopped.
  if (loading == Loading()) return;
  if (loading) {
    // Only the tab's own label redraws, and only while the page loads.
    spinner_ = Glib::signal_timeout().connect(
        [this] {
          // The count is not reset between loads; DrawSpinner takes it modulo its number of steps.
          ++spinner_step_;
          if (label_) label_->queue_draw();
          return true;
        },
        kSpinnerMs);
  } else {
    spinner_.disconnect();
  }
  if (label_) label_->queue_draw();
}

void TTabSheet::SetSound(TabSound sound) {
  if (sound == sound_) return;
  // The width depends only on whether there is a mark. Going from playing to muted redraws the
  // label, while going from silent to playing also widens it.
  const bool resize = (sound == TabSound::kSilent) != (sound_ == TabSound::kSilent);
  sound_ = sound;
  if (!label_) return;
  if (resize) {
    label_->CaptionChanged();
  } else {
    label_->queue_draw();
  }
}

void TTabSheet::SetAsleep(bool asleep) {
  asleep_ = asleep;
  if (label_) label_->queue_draw();
}

void TTabSheet::SetBrowser(TWebbrowser& browser) {
  pack_start(browser, Gtk::PACK_EXPAND_WIDGET);
  browser_ = &browser;
}

TTabLabel::TTabLabel(TTabSheet& sheet, Painter painter) : sheet_(sheet), painter_(std::move(painter)) {
  // From here on the sheet's setters reach this label.
  sheet.label_ = this;
  CaptionChanged();
}

void TTabLabel::CaptionChanged() {
  auto layout = create_pango_layout(sheet_.Caption());
  // Measured in bold, usually the wider weight, so that the tab has room for its caption in either
  // weight.
  layout->set_font_description(TabFont(true));
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  const int sound = sheet_.Sound() == TabSound::kSilent ? 0 : TabStrip::kSoundZone;
  const int icon = TabStrip::kIconLeft + kIconSize + kCaptionGap;
  // A pinned tab is its icon; any other has room for the icon, the text and,
  // at the right, the speaker mark and the close glyph.
  width_ = sheet_.Pinned() ? 2 * TabStrip::kIconLeft + kIconSize + sound
                           : std::max(kMinimumTabWidth, icon + width + 12 + sound + TabStrip::kCloseZone);
  // The label's text is what assistive technology reads as the tab's name.
  set_text(sheet_.Caption());
  // A tab without a title uses its caption as the tooltip, so a new caption may change that too.
  TitleChanged();
  queue_resize();
}

void TTabLabel::TitleChanged() {
  // Hovering shows the whole title; a tab without one yet, its caption.
  const std::string& whole = sheet_.Title().empty() ? sheet_.Caption() : sheet_.Title();
  set_tooltip_text(whole);
  if (auto accessible = get_accessible()) accessible->set_description(whole);
}

// Minimum and natural width are equal, so the notebook cannot squeeze a tab; when they do not all
// fit, it scrolls.
void TTabLabel::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = width_; }

void TTabLabel::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = kTabHeight; }

bool TTabLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gdk::Rectangle rect(0, 0, get_allocated_width(), get_allocated_height());
  // The painter does all the drawing. The base class is not called, so the label's own text is not
  // drawn over it.
  DiscardFailures([&] { painter_(cr, sheet_, rect); });
  return true;
}

// ---------------------------------------------------------------- the strip

TabStrip::TabStrip(Handlers handlers) : handlers_(std::move(handlers)) {
  notebook_.get_style_context()->add_class("velnor-tabs");
  notebook_.set_scrollable(true);
  notebook_.set_show_border(false);
  notebook_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::SCROLL_MASK);
  // After the notebook has switched, so the new page is the current one.
  notebook_.signal_switch_page().connect(
      [this](Gtk::Widget*, guint index) {
        // Showing the notebook makes it pick the page it shows already.
        if (from_code_ || static_cast<int>(index) == model_.ActiveIndex()) return;
        // The model is updated before the handler runs, so the handler finds the new tab active.
        model_.Activate(static_cast<int>(index));
        if (handlers_.switched) handlers_.switched();
      },
      true);
  // Connected ahead of the notebook's own handling, so returning true from OnPress keeps the press
  // from it.
  notebook_.signal_button_press_event().connect([this](GdkEventButton* event) { return OnPress(event); }, false);
  notebook_.signal_scroll_event().connect([this](GdkEventScroll* event) { return OnScroll(event); }, false);
  notebook_.signal_page_reordered().connect([this](Gtk::Widget* page, guint index) { OnReordered(page, index); });
}

TabStrip::~TabStrip() {
  // The notebook switches pages as they go with it; none of that is the person's.
  from_code_ = true;
}

TTabLabel& TabStrip::MakeLabel(TTabSheet& sheet) {
  auto* label = Gtk::make_managed<TTabLabel>(
      sheet, [this](const Cairo::RefPtr<Cairo::Context>& cr, TTabSheet& painted, const Gdk::Rectangle& rect) {
        // The place is looked up at every draw, since tabs move after their label is made. A sheet
        // no longer in the strip paints nothing.
        const int index = IndexOf(&painted);
        if (index >= 0 && handlers_.paint) handlers_.paint(cr, index, rect, index == notebook_.get_current_page());
      });
  label->show();
  return *label;
}

// Unlike Insert, this does not make the tab reorderable, so the first tab cannot be dragged.
TTabSheet& TabStrip::AddFirst() {
  TTabSheet* sheet = sheets_.emplace_back(std::make_unique<TTabSheet>()).get();
  sheet->strip_ = this;
  model_.AddFirst(sheet);
  from_code_ = true;
  notebook_.append_page(*sheet, MakeLabel(*sheet));
  from_code_ = false;
  return *sheet;
}

TTabSheet& TabStrip::Insert(int after, const std::string& caption) {
  TTabSheet* sheet = sheets_.emplace_back(std::make_unique<TTabSheet>()).get();
  sheet->strip_ = this;
  // Set directly, as there is no label to tell yet; it must be in place before MakeLabel, which
  // measures it.
  sheet->caption_ = caption;
  // The model decides the place, and the notebook page goes to the index it returns.
  const int index = model_.InsertAfter(after, sheet);
  from_code_ = true;
  notebook_.insert_page(*sheet, MakeLabel(*sheet), index);
  notebook_.set_tab_reorderable(*sheet, true);
  from_code_ = false;
  return *sheet;
}

void TabStrip::Activate(int index) {
  model_.Activate(index);
  from_code_ = true;
  // Uses the index the model settled on, not the one asked for. With from_code_ raised,
  // handlers_.switched is not called.
  notebook_.set_current_page(model_.ActiveIndex());
  from_code_ = false;
  notebook_.queue_draw();
}

void TabStrip::Remove(TTabSheet& sheet) {
  const int index = model_.IndexOf(&sheet);
  // Turns away both a sheet that is not in the strip and the first tab, which stays.
  if (index <= 0) return;
  model_.Remove(index);
  from_code_ = true;
  // The notebook lets go of the page before sheets_ destroys it. After the erase below, `sheet`
  // refers to nothing and must not be used.
  notebook_.remove_page(index);
  from_code_ = false;
  // The page, and its browser with it, go now.
  std::erase_if(sheets_, [&](const std::unique_ptr<TTabSheet>& owned) { return owned.get() == &sheet; });
  // The notebook may have moved to another page as the page went.
  Activate(model_.ActiveIndex());
}

void TabStrip::PinChanged(TTabSheet& sheet, bool pinned) {
  const int from = model_.IndexOf(&sheet);
  if (from < 0 || sheet.pinned_ == pinned) return;
  const int to = model_.SetPinned(from, pinned);
  // Set before CaptionChanged, which reads it to choose between the narrow and the full width.
  sheet.pinned_ = pinned;
  if (to != from) {
    from_code_ = true;
    notebook_.reorder_child(sheet, to);
    from_code_ = false;
  }
  if (sheet.label_) sheet.label_->CaptionChanged();
  // Called even when the tab kept its place, since its pinned state has changed.
  if (handlers_.moved) handlers_.moved();
}

// Hands out room from the right edge inwards: the close glyph, then the speaker mark, and the
// caption gets what is left beside the icon. A pinned tab has no close or caption zone. The icon
// is centred in height: in a tab 22 high it starts (22 - 16) / 2 = 3 pixels down.
TabStrip::Zones TabStrip::ZonesOf(const Gdk::Rectangle& tab, const TTabSheet& sheet) {
  Zones zones;
  const int top = tab.get_y();
  const int height = tab.get_height();
  zones.icon = Gdk::Rectangle(tab.get_x() + kIconLeft, top + (height - kIconSize) / 2, kIconSize, kIconSize);
  int right = tab.get_x() + tab.get_width();
  if (!sheet.Pinned()) {
    zones.close = Gdk::Rectangle(right - kCloseZone, top, kCloseZone, height);
    right -= kCloseZone;
  }
  if (sheet.Sound() != TabSound::kSilent) {
    zones.sound = Gdk::Rectangle(right - kSoundZone, top, kSoundZone, height);
    right -= kSoundZone;
  }
  if (!sheet.Pinned()) {
    const int left = zones.icon.get_x() + kIconSize + kCaptionGap;
    // In a tab too narrow for its zones the caption gets no width rather than a negative one.
    zones.caption = Gdk::Rectangle(left, top, std::max(0, right - left), height);
  }
  return zones;
}

// The place is in the notebook's coordinates, the same that OnHeaders gives for the pointer. An
// index without a sheet or label gives an empty rectangle.
Gdk::Rectangle TabStrip::TabRect(int index) const {
  TTabSheet* sheet = model_.At(index);
  if (!sheet || !sheet->Label()) return Gdk::Rectangle();
  int x = 0;
  int y = 0;
  sheet->Label()->translate_coordinates(const_cast<Gtk::Notebook&>(notebook_), 0, 0, x, y);
  return Gdk::Rectangle(x, y, sheet->Label()->get_allocated_width(), sheet->Label()->get_allocated_height());
}

int TabStrip::TabAt(int x, int y) const {
  for (int i = 0; i < Count(); ++i) {
    TTabSheet* sheet = model_.At(i);
    // Tabs scrolled out of the strip are not shown, whatever their old place.
    if (!sheet || !sheet->Label() || !sheet->Label()->get_child_visible() || !sheet->Label()->get_mapped()) continue;
    const Gdk::Rectangle r = TabRect(i);
    // The right and bottom edges are left out, so touching tabs never both match: a tab at 10 with
    // width 50 takes 10 to 59, and 60 belongs to the next.
    if (x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() && y < r.get_y() + r.get_height()) return i;
  }
  return -1;
}

// Turns screen coordinates into the notebook's, because an event's own x and y are relative to
// whichever window received it. With the pointer at 500, the window at 300 and the strip 20 into
// it, x is 180. Only the height is tested, so the empty strip beside the tabs counts as well.
// Without a window, x and y are left untouched.
bool TabStrip::OnHeaders(double x_root, double y_root, int& x, int& y) const {
  Gtk::Widget* toplevel = const_cast<Gtk::Notebook&>(notebook_).get_toplevel();
  if (!toplevel || !toplevel->get_window()) return false;
  int origin_x = 0;
  int origin_y = 0;
  toplevel->get_window()->get_origin(origin_x, origin_y);
  int strip_x = 0;
  int strip_y = 0;
  const_cast<Gtk::Notebook&>(notebook_).translate_coordinates(*toplevel, 0, 0, strip_x, strip_y);
  x = static_cast<int>(x_root) - origin_x - strip_x;
  y = static_cast<int>(y_root) - origin_y - strip_y;
  const Gdk::Rectangle front = TabRect(notebook_.get_current_page());
  return y >= 0 && y < front.get_y() + front.get_height();
}

bool TabStrip::OnPress(GdkEventButton* event) {
  // Only presses on the tab headers; the pages handle their own.
  int x = 0;
  int y = 0;
  if (!OnHeaders(event->x_root, event->y_root, x, y)) return false;
  if (event->type == GDK_3BUTTON_PRESS) return true;
  if (event->type == GDK_BUTTON_PRESS) {
    int double_time = 400;
    int double_distance = 5;
    if (auto settings = Gtk::Settings::get_default()) {
      double_time = settings->property_gtk_double_click_time().get_value();
      double_distance = settings->property_gtk_double_click_distance().get_value();
    }
    // GDK reports a double click as press, press and then GDK_2BUTTON_PRESS. The second plain
    // press is recognised here by button, time and distance: with a limit of 400 ms, presses at
    // 1000 and 1300 belong together.
    const bool second_click = event->button == last_press_button_ &&
                              event->time - last_press_time_ <= static_cast<guint32>(double_time) &&
                              std::abs(event->x_root - last_press_x_) <= double_distance &&
                              std::abs(event->y_root - last_press_y_) <= double_distance;
    last_press_time_ = event->time;
    last_press_x_ = event->x_root;
    last_press_y_ = event->y_root;
    last_press_button_ = event->button;
    // Only the double click counts for the second press.
    if (second_click) return true;
  } else {
    // Forgets the pair, so that a quick third press is taken as a first one.
    last_press_time_ = 0;
  }
  return handlers_.pressed && handlers_.pressed(event->button, event->type == GDK_2BUTTON_PRESS, x, y);
}

bool TabStrip::OnScroll(GdkEventScroll* event) {
  int x = 0;
  int y = 0;
  if (!OnHeaders(event->x_root, event->y_root, x, y)) return false;
  int step = 0;
  if (event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_LEFT) step = -1;
  if (event->direction == GDK_SCROLL_DOWN || event->direction == GDK_SCROLL_RIGHT) step = 1;
  // Smooth scrolling reports an amount, of which only the vertical sign counts: -0.3 goes one tab
  // back and 0 stays.
  if (event->direction == GDK_SCROLL_SMOOTH) step = event->delta_y < 0 ? -1 : event->delta_y > 0 ? 1 : 0;
  // The wheel stops at the ends instead of wrapping. The switch is made without from_code_, so it
  // reaches the model and handlers_.switched just as a click on a tab does.
  const int to = ActiveIndex() + step;
  // The wheel goes through the tabs as the strip's arrows do.
  if (step != 0 && to >= 0 && to < Count()) notebook_.set_current_page(to);
  return true;
}

void TabStrip::OnReordered(Gtk::Widget* page, guint index) {
  // reorder_child raises this signal too; moves made by code are already in the model.
  if (from_code_) return;
  // The strip's own sheet that the notebook moved.
  const auto moved =
      std::find_if(sheets_.begin(), sheets_.end(), [page](const auto& owned) { return owned.get() == page; });
  TTabSheet* sheet = moved == sheets_.end() ? nullptr : moved->get();
  const int from = model_.IndexOf(sheet);
  if (!sheet || from < 0) return;
  // The model has the last word on the place. If it answers 1 for a tab dropped at 0, the notebook
  // is made to follow.
  const int to = model_.Move(from, static_cast<int>(index));
  // Nothing goes before the first tab.
  if (to != static_cast<int>(index)) {
    from_code_ = true;
    notebook_.reorder_child(*sheet, to);
    from_code_ = false;
  }
  if (handlers_.moved) handlers_.moved();
}

}  // namespace velnor
