/*
 * Searches the page through the engine's find controller and shows the outcome in a label.
 * FindNext either starts a search or steps through the current one, depending on whether the text
 * and options match the last ones used. The engine answers later through signals, which set the
 * label and the match count. Hiding the dialog ends the search but keeps the typed text for the
 * next time it is opened.
 */
#include "webbrowser/windows/find_dialog.h"

#include "webbrowser/windows/window_keys.h"
#include "webbrowser/windows/window_owner.h"

namespace velnor {

FindDialog::FindDialog(WindowOwner& browser) : browser_(browser) {
  set_title("查找");
  set_resizable(false);
  set_border_width(10);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  if (Gtk::Window* top = browser.TopWindow()) set_transient_for(*top);

  Gtk::RadioButton::Group group = down_.get_group();
  // Sharing one group makes the two directions exclusive, so FindNext needs to ask only about
  // `up_`.
  up_.set_group(group);
  down_.set_active(true);
  prompt_.set_mnemonic_widget(text_);
  // Enter in the box finds at once. Through the default button, the toolkit
  // would hold the keyboard for the button's pressed look, and a dialog
  // closed meanwhile left the main window deaf to the mouse (measured).
  text_.signal_activate().connect([this] { FindNext(); });
  text_.set_width_chars(28);
  next_.set_can_default(true);

  line_.pack_start(prompt_, Gtk::PACK_SHRINK);
  line_.pack_start(text_);
  options_.pack_start(match_case_, Gtk::PACK_SHRINK);
  options_.pack_end(down_, Gtk::PACK_SHRINK);
  options_.pack_end(up_, Gtk::PACK_SHRINK);
  // pack_end fills from the right edge, so the cancel button ends up rightmost with the find
  // button to its left.
  buttons_.pack_end(cancel_, Gtk::PACK_SHRINK);
  buttons_.pack_end(next_, Gtk::PACK_SHRINK);
  result_.set_xalign(0);
  rows_.pack_start(line_, Gtk::PACK_SHRINK);
  rows_.pack_start(options_, Gtk::PACK_SHRINK);
  rows_.pack_start(result_, Gtk::PACK_SHRINK);
  rows_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(rows_);
  show_all_children();
  set_default(next_);

  next_.signal_clicked().connect([this] { FindNext(); });
  cancel_.signal_clicked().connect([this] { hide(); });
  CloseOnKeys(*this, false);
  text_.signal_changed().connect([this] { next_.set_sensitive(!text_.get_text().empty()); });
  // The changed signal fires only on a change, so the empty box at the start needs this set by
  // hand. Enter can still reach FindNext with no text, which is why it checks again.
  next_.set_sensitive(false);
  // Finishing the search takes the highlights off the page. Forgetting the text makes the next
  // FindNext start a new search even for the same word, since there is no longer one to step
  // through.
  signal_hide().connect([this] {
    if (connected_) webkit_find_controller_search_finish(connected_);
    searched_.clear();
  });
}

FindDialog::~FindDialog() {
  if (connected_) g_signal_handlers_disconnect_by_data(connected_, this);
}

void FindDialog::Open() {
  show();
  present();
  text_.grab_focus();
}

WebKitFindController* FindDialog::Controller() {
  WebKitFindController* controller = webkit_web_view_get_find_controller(browser_.View());
  // The handlers are connected once per controller; connecting on each call would run them several
  // times for one answer.
  if (controller != connected_) {
    if (connected_) g_signal_handlers_disconnect_by_data(connected_, this);
    connected_ = controller;
    g_signal_connect(controller, "found-text", G_CALLBACK(Found), this);
    g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(NotFound), this);
    g_signal_connect(controller, "counted-matches", G_CALLBACK(Counted), this);
  }
  return controller;
}

void FindDialog::FindNext() {
  const std::string text = text_.get_text();
  if (text.empty()) return;
  unsigned options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!match_case_.get_active()) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  if (up_.get_active()) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  WebKitFindController* controller = Controller();
  // Pressing the button three times for one word searches and counts once, then steps twice.
  // Switching the direction or the case box in between changes `options`, so the next press starts
  // over with a new search and count.
  if (text == searched_ && options == searched_options_) {
    if (up_.get_active()) {
      webkit_find_controller_search_previous(controller);
    } else {
      webkit_find_controller_search_next(controller);
    }
    return;
  }
  searched_ = text;
  searched_options_ = options;
  webkit_find_controller_search(controller, text.c_str(), options, G_MAXUINT);
  // The direction has no bearing on how many matches there are, so it is masked out. G_MAXUINT
  // leaves both the search and the count without a practical limit.
  webkit_find_controller_count_matches(controller, text.c_str(), options & ~WEBKIT_FIND_OPTIONS_BACKWARDS, G_MAXUINT);
}

void FindDialog::Found(WebKitFindController*, guint, FindDialog* self) { self->result_.set_text(""); }

void FindDialog::NotFound(WebKitFindController*, FindDialog* self) {
  self->match_count_ = 0;
  self->result_.set_text("找不到“" + self->searched_ + "”");
}

void FindDialog::Counted(WebKitFindController*, guint count, FindDialog* self) {
  self->match_count_ = count;
  // A count of zero leaves the label alone, so it can't wipe the message NotFound puts there.
  if (count > 0) self->result_.set_text("共找到 " + std::to_string(count) + " 处");
}

}  // namespace velnor
