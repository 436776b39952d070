#pragma once
// The bar over a page that is held up (see held_pages.h): 此网页无响应 with
// 结束网页 and 等待, or which tab's dialog it waits for, with 转到该标签页 and
// 等待. It never takes the keyboard: a page that stops answering does not
// pull the user away from what they type elsewhere.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

#include "webbrowser/held_pages.h"

namespace velnor {

class HoldBar : public Gtk::Box {
 public:
  // The longest title of the holding tab the bar shows, in characters.
  static constexpr std::size_t kMaxHolderTitleChars = 60;

  HoldBar();

  // Shows what `kind` says; `holder_title` names the tab whose dialog holds
  // the page (the page's own text, shown as text). kNone hides the bar.
  void Show(HoldKind kind, const std::string& holder_title);
  HoldKind Shows() const { return shown_; }

  // The user's choices: end the page's web process, go to the tab that
  // holds it, or wait.
  sigc::signal<void()>& OnEnd() { return on_end_; }
  sigc::signal<void()>& OnGoToHolder() { return on_go_; }
  sigc::signal<void()>& OnWait() { return on_wait_; }

  const Gtk::Label& Message() const { return message_; }
  Gtk::Button& EndButton() { return end_; }
  Gtk::Button& GoButton() { return go_; }
  Gtk::Button& WaitButton() { return wait_; }

 private:
  HoldKind shown_ = HoldKind::kNone;
  Gtk::Label message_;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button end_{"结束网页"};
  Gtk::Button go_{"转到该标签页"};
  Gtk::Button wait_{"等待"};
  sigc::signal<void()> on_end_;
  sigc::signal<void()> on_go_;
  sigc::signal<void()> on_wait_;
};

}  // namespace velnor
