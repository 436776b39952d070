#pragma once
// The find dialog: searches the page of one browser with the engine's find
// controller, forwards or backwards, with or without matching case.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include "platform/base/lifetime.h"

namespace velnor {

class WindowOwner;

class FindDialog : public Gtk::Window {
 public:
  explicit FindDialog(WindowOwner& browser);
  ~FindDialog() override;

  void Open();
  void FindNext();

  // For tests and assistive technology: the dialog's parts.
  Gtk::Entry& TextBox() { return text_; }
  const Gtk::Label& Result() const { return result_; }
  unsigned MatchCount() const { return match_count_; }

 private:
  static void Found(WebKitFindController*, guint count, FindDialog* self);
  static void NotFound(WebKitFindController*, FindDialog* self);
  static void Counted(WebKitFindController*, guint count, FindDialog* self);
  WebKitFindController* Controller();

  WindowOwner& browser_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box line_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Box options_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label prompt_{"查找内容(_N):", true};
  Gtk::Entry text_;
  Gtk::CheckButton match_case_{"区分大小写(_C)", true};
  Gtk::RadioButton up_{"向上(_U)", true};
  Gtk::RadioButton down_{"向下(_D)", true};
  Gtk::Button next_{"查找下一个(_F)", true};
  Gtk::Button cancel_{"取消"};
  Gtk::Label result_;
  WebKitFindController* connected_ = nullptr;
  std::string searched_;
  unsigned searched_options_ = 0;
  unsigned match_count_ = 0;
};

}  // namespace velnor
