#pragma once
// The window's status bar: one text panel, and at its right end a standing
// notice (that web pages run without the sandbox), shown only while it has text.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <string>

namespace velnor {

class TStatusBar : public Gtk::Box {
 public:
  static constexpr std::size_t kMaxStatusChars = 2048;
  static constexpr int kHeight = 19;
  TStatusBar();
  // Shows `text` as one line of at most kMaxStatusChars characters.
  void SetPanelText(const std::string& text);
  std::string PanelText() const;
  void SetNotice(const std::string& text);
  Gtk::Label& Notice() { return notice_; }

 private:
  Gtk::Label panel_;
  Gtk::Label notice_;
};

}  // namespace velnor
