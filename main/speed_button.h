#pragma once
// A flat button of the window's tool strip that keeps a tag saying whether
// it acts (0) or not (1): such buttons are never made insensitive.
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

namespace velnor {

class TSpeedButton : public Gtk::Button {
 public:
  TSpeedButton(int width, int height);
  int Tag = 0;
  void SetGlyph(const Glib::RefPtr<Gdk::Pixbuf>& glyph);
  void SetCaption(const std::string& caption);
  void SetCaptionColor(const std::string& css_colour);
  std::string CaptionColor() const { return caption_colour_; }
  // The caption as shown: its text in its colour, as markup.
  std::string ShownCaption() const { return caption_.get_label(); }
  Glib::RefPtr<Gdk::Pixbuf> Glyph() const { return glyph_; }

 private:
  void ShowCaption(const std::string& caption);
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL, 2};
  Gtk::Image image_;
  Gtk::Label caption_;
  Glib::RefPtr<Gdk::Pixbuf> glyph_;
  std::string caption_colour_ = "#000000";
};

}  // namespace velnor
