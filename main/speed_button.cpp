/*
 * Builds a flat button from a picture and a caption packed in one centred box. The caption's text
 * and colour live in one markup string, so changing either rebuilds that string through
 * ShowCaption.
 */
#include "main/speed_button.h"

#include <glibmm/markup.h>
#include <gtkmm/stylecontext.h>

namespace velnor {

TSpeedButton::TSpeedButton(int width, int height) {
  set_relief(Gtk::RELIEF_NONE);
  set_size_request(width, height);
  set_focus_on_click(false);
  get_style_context()->add_class("velnor-flat");
  content_.set_halign(Gtk::ALIGN_CENTER);
  content_.pack_start(image_, Gtk::PACK_SHRINK);
  content_.pack_start(caption_, Gtk::PACK_SHRINK);
  // Keeps a show_all on the window from revealing the caption before SetCaption has given it any
  // text.
  caption_.set_no_show_all(true);
  add(content_);
  content_.show();
  image_.show();
}

void TSpeedButton::SetGlyph(const Glib::RefPtr<Gdk::Pixbuf>& glyph) {
  glyph_ = glyph;
  if (glyph) {
    image_.set(glyph);
  } else {
    image_.clear();
  }
}

void TSpeedButton::SetCaption(const std::string& caption) {
  ShowCaption(caption);
  caption_.set_visible(!caption.empty());
  set_tooltip_text(caption);
}

void TSpeedButton::SetCaptionColor(const std::string& css_colour) {
  caption_colour_ = css_colour;
  // get_text gives the text without its markup, so it is not escaped twice.
  ShowCaption(caption_.get_text());
}

void TSpeedButton::ShowCaption(const std::string& caption) {
  caption_.set_markup("<span foreground=\"" + caption_colour_ + "\">" + Glib::Markup::escape_text(caption) + "</span>");
}

}  // namespace velnor
