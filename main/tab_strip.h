#pragma once
// The tab strip: the tabs in their order and the one in front, and what a
// person does on the strip with the mouse. It owns the pages; the notebook
// only shows them, and the rules of opening, closing and pressing are in
// tab_strip_model.h, apart from any widget.
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <pangomm/fontdescription.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/tab_strip_model.h"
#include "platform/base/lifetime.h"

namespace velnor {

class TWebbrowser;
class TTabLabel;
class TabStrip;

// What a tab's speaker mark shows: nothing, the page playing sound, or the
// page muted.
enum class TabSound { kSilent, kPlaying, kMuted };

// The face of the tab captions; bold for the tab in front.
Pango::FontDescription TabFont(bool bold);

// A page of the tab strip. Its first child is its browser.
class TTabSheet : public Gtk::Box {
 public:
  TTabSheet();
  ~TTabSheet() override;
  TTabSheet(const TTabSheet&) = delete;
  TTabSheet& operator=(const TTabSheet&) = delete;
  const LifetimeToken& Lifetime() const { return lifetime_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The whole title of its page: the tab's tooltip and description.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  // The browser the sheet shows, or null before it has one.
  TWebbrowser* Browser() const { return browser_; }
  // Shows `browser` as the sheet's page.
  void SetBrowser(TWebbrowser& browser);
  TTabLabel* Label() const { return label_; }

  // The site's icon, drawn before the caption; null while none is known.
  const Glib::RefPtr<Gdk::Pixbuf>& Icon() const { return icon_; }
  void SetIcon(const Glib::RefPtr<Gdk::Pixbuf>& icon);
  // A pinned tab sits before the others and shows only its icon.
  bool Pinned() const { return pinned_; }
  void SetPinned(bool pinned);
  // The page has given its web view back (or not loaded it yet): the tab
  // keeps its caption and icon, drawn a little lighter.
  bool Asleep() const { return asleep_; }
  void SetAsleep(bool asleep);
  // While the page loads a spinner turns in the icon's place; only then
  // does the tab redraw on a timer.
  bool Loading() const { return spinner_.connected(); }
  void SetLoading(bool loading);
  // The step of the spinner, counting up while it turns.
  int SpinnerStep() const { return spinner_step_; }
  TabSound Sound() const { return sound_; }
  void SetSound(TabSound sound);

 private:
  friend class TabStrip;
  friend class TTabLabel;
  LifetimeToken lifetime_;
  TabStrip* strip_ = nullptr;  // the strip that holds it, which outlives it
  sigc::connection spinner_;
  int spinner_step_ = 0;
  TabSound sound_ = TabSound::kSilent;
  std::string caption_;
  std::string title_;
  TTabLabel* label_ = nullptr;
  TWebbrowser* browser_ = nullptr;  // a child of the sheet
  Glib::RefPtr<Gdk::Pixbuf> icon_;
  bool pinned_ = false;
  bool asleep_ = false;
};

// The drawn caption of a tab. Like a plain label it has no window of its
// own, so a person's presses on it reach the strip, and screen readers read
// its text as the tab's name.
class TTabLabel : public Gtk::Label {
 public:
  using Painter = std::function<void(const Cairo::RefPtr<Cairo::Context>&, TTabSheet&, const Gdk::Rectangle&)>;
  TTabLabel(TTabSheet& sheet, Painter painter);
  // Sizes the tab for the sheet's caption and names it.
  void CaptionChanged();
  void TitleChanged();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  TTabSheet& sheet_;
  Painter painter_;
  int width_ = 48;
};

class TabStrip {
 public:
  // What the window does for the strip.
  struct Handlers {
    // The person brought another tab to the front.
    std::function<void()> switched;
    // A press on the strip at (x, y) of the notebook; true when it was taken
    // (the rest, selecting a tab and the scroll arrows, is the notebook's).
    std::function<bool(unsigned button, bool double_click, int x, int y)> pressed;
    // The person moved a tab to another place.
    std::function<void()> moved;
    // Paints one tab: the sheet, its rectangle, whether it is the one in front.
    std::function<void(const Cairo::RefPtr<Cairo::Context>&, int index, const Gdk::Rectangle&, bool active)> paint;
  };

  explicit TabStrip(Handlers handlers);
  ~TabStrip();
  TabStrip(const TabStrip&) = delete;
  TabStrip& operator=(const TabStrip&) = delete;

  Gtk::Notebook& Notebook() { return notebook_; }

  int Count() const { return model_.Count(); }
  int ActiveIndex() const { return model_.ActiveIndex(); }
  TTabSheet* Active() const { return model_.Active(); }
  TTabSheet* At(int index) const { return model_.At(index); }
  int IndexOf(const TTabSheet* sheet) const { return model_.IndexOf(sheet); }
  TabStripModel<TTabSheet>::CloseDecision DecideClose(int index) const { return model_.DecideClose(index); }

  // The first tab, which stays first and is never removed.
  TTabSheet& AddFirst();
  // A new tab after tab `after` (after the one in front when that is no
  // tab); not brought to the front.
  TTabSheet& Insert(int after, const std::string& caption);
  // Brings tab `index` to the front from code: no switch of the person's.
  void Activate(int index);
  // Removes a tab that is not the first; its page and browser go now.
  void Remove(TTabSheet& sheet);

  // The rectangle of a tab in the notebook's coordinates.
  Gdk::Rectangle TabRect(int index) const;
  // The tab shown at (x, y) of the notebook, or -1.
  int TabAt(int x, int y) const;

  static constexpr int kCloseZone = 20;
  static constexpr int kSoundZone = 18;
  static constexpr int kIconLeft = 4;

  // The parts of a drawn tab, from the left: the icon (or spinner), the
  // caption, the speaker mark (while the page plays or is muted) and the
  // close glyph. A pinned tab is its icon (and speaker) alone.
  struct Zones {
    Gdk::Rectangle icon;
    Gdk::Rectangle caption;  // empty for a pinned tab
    Gdk::Rectangle sound;    // empty without a mark
    Gdk::Rectangle close;    // empty for a pinned tab
  };
  static Zones ZonesOf(const Gdk::Rectangle& tab, const TTabSheet& sheet);
  static bool Inside(const Gdk::Rectangle& zone, int x, int y) {
    return zone.get_width() > 0 && x >= zone.get_x() && x < zone.get_x() + zone.get_width() && y >= zone.get_y() &&
           y < zone.get_y() + zone.get_height();
  }

  // Pins or unpins a tab: it moves where the model says (TTabSheet::SetPinned
  // comes here).
  void PinChanged(TTabSheet& sheet, bool pinned);
  // The tabs the tab menu's 关闭其他标签页 / 关闭右侧标签页 close for tab `index`.
  std::vector<TTabSheet*> ClosedByCommand(int index, bool others) const {
    return model_.ClosedByCommand(index, others);
  }

 private:
  TTabLabel& MakeLabel(TTabSheet& sheet);
  bool OnPress(GdkEventButton* event);
  bool OnScroll(GdkEventScroll* event);
  void OnReordered(Gtk::Widget* page, guint index);
  // (x, y) of an event at the root in the notebook's coordinates; false
  // when it is not on the tab headers.
  bool OnHeaders(double x_root, double y_root, int& x, int& y) const;

  Handlers handlers_;
  TabStripModel<TTabSheet> model_;
  Gtk::Notebook notebook_;
  // Every page; they go before the notebook that shows them.
  std::vector<std::unique_ptr<TTabSheet>> sheets_;
  bool from_code_ = false;
  // The second press of a double click arrives twice, as a press and as
  // the double click; the last press tells which.
  guint32 last_press_time_ = 0;
  double last_press_x_ = -1000;
  double last_press_y_ = -1000;
  unsigned last_press_button_ = 0;
};

}  // namespace velnor
