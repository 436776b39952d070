#include "main/status_bar.h"

#include <gtkmm/stylecontext.h>

#include "webbrowser/page_text.h"

namespace velnor {

TStatusBar::TStatusBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_size_request(-1, kHeight);
  get_style_context()->add_class("velnor-status");
  panel_.set_xalign(0);
  panel_.set_size_request(100, -1);
  panel_.set_ellipsize(Pango::ELLIPSIZE_END);
  panel_.set_margin_start(3);
  panel_.set_single_line_mode(true);
  pack_start(panel_, Gtk::PACK_EXPAND_WIDGET);
  // Page texts come and go in the panel; the notice stays beside it.
  notice_.set_no_show_all(true);
  notice_.set_margin_end(6);
  notice_.get_style_context()->add_class("velnor-status-notice");
  pack_end(notice_, Gtk::PACK_SHRINK);
}

// What a page puts there (a link's raw address) shows as one line of text.
void TStatusBar::SetPanelText(const std::string& text) { panel_.set_text(OneLineText(text, kMaxStatusChars)); }
std::string TStatusBar::PanelText() const { return panel_.get_text(); }

void TStatusBar::SetNotice(const std::string& text) {
  notice_.set_text(text);
  notice_.set_visible(!text.empty());
}

}  // namespace velnor
