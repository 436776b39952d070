/*
 * Builds the bar once with all its buttons, then Show changes its text and buttons to fit the
 * hold. Clicks are only passed on as signals, so whoever connects to them decides what happens.
 */
#include "webbrowser/hold_bar.h"

#include <atkmm/object.h>

#include "webbrowser/page_text.h"

namespace velnor {
namespace {

void NameForScreenReaders(Gtk::Widget& widget, const std::string& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

}  // namespace

HoldBar::HoldBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
  set_border_width(8);
  get_style_context()->add_class("velnor-page-held");
  message_.set_line_wrap(true);
  message_.set_xalign(0.0f);
  message_.set_hexpand(true);
  pack_start(message_, Gtk::PACK_EXPAND_WIDGET);
  buttons_.pack_start(end_, Gtk::PACK_SHRINK);
  buttons_.pack_start(go_, Gtk::PACK_SHRINK);
  buttons_.pack_start(wait_, Gtk::PACK_SHRINK);
  pack_end(buttons_, Gtk::PACK_SHRINK);
  NameForScreenReaders(end_, "结束网页");
  NameForScreenReaders(go_, "转到该标签页");
  NameForScreenReaders(wait_, "等待");
  // Each may end this bar's page, and the bar with it: nothing follows the emit.
  end_.signal_clicked().connect([this] { on_end_.emit(); });
  go_.signal_clicked().connect([this] { on_go_.emit(); });
  wait_.signal_clicked().connect([this] { on_wait_.emit(); });
  message_.show();
  buttons_.show();
  wait_.show();
  // A show_all on the window would otherwise reveal the bar with no hold to tell of. It also skips
  // the bar's children, which is why the parts common to both holds are shown one by one above.
  set_no_show_all(true);
  // Assistive technology hears of it as soon as it shows.
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_ALERT);
}

void HoldBar::Show(HoldKind kind, const std::string& holder_title) {
  shown_ = kind;
  switch (kind) {
    case HoldKind::kNone: hide(); return;
    case HoldKind::kNotAnswering: message_.set_text("此网页无响应"); break;
    case HoldKind::kHeldByQuestion:
      // set_text takes the title literally, so markup in it appears as plain characters.
      message_.set_text("此网页正在等待另一个标签页中的对话框：「" + OneLineText(holder_title, kMaxHolderTitleChars) +
                        "」");
      break;
  }
  end_.set_visible(kind == HoldKind::kNotAnswering);
  go_.set_visible(kind == HoldKind::kHeldByQuestion);
  // Named before show(), so the alert already carries the current message when it appears.
  NameForScreenReaders(*this, message_.get_text());
  show();
}

}  // namespace velnor
