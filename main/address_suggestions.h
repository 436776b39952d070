#pragma once
// The drop-down under the address box that offers, while the user types,
// pages from the history and the favorites whose title or address holds
// every typed word. Arrow keys and Enter, or a click, open one.
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/listbox.h>
#include <gtkmm/popover.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/lifetime.h"

namespace velnor {

struct AddressSuggestion {
  std::string title;
  std::string url;
  bool favorite = false;
  bool operator==(const AddressSuggestion&) const = default;
};

// Whether every blank-separated word of `typed` is in `title` or `url`, in
// any letter case.
bool HoldsEveryWord(const std::string& typed, const std::string& title, const std::string& url);

// Up to `limit` suggestions: matching favorites first, then the history's
// (already matched and ranked), each address once.
std::vector<AddressSuggestion> MergeSuggestions(const std::string& typed,
                                                const std::vector<AddressSuggestion>& favorites,
                                                const std::vector<AddressSuggestion>& history, std::size_t limit);

// The favorites as suggestions: every shortcut of the Favorites folder and
// its subfolders, only regular files, a bounded number and depth.
std::vector<AddressSuggestion> ReadFavoritesForSuggestions();

// The drop-down itself: a list under the box that takes no grab, so a
// click anywhere else (the Go button, a tab, the page) does what it does and
// the list goes as the box loses the keyboard.
class AddressSuggestions {
 public:
  static constexpr std::size_t kLimit = 8;
  using Open = std::function<void(const std::string& url)>;

  // `editing` says whether the text in the entry is the user's typing (not
  // an address the window put there).
  AddressSuggestions(Gtk::Entry& entry, std::function<bool()> editing, Open open);
  ~AddressSuggestions();
  AddressSuggestions(const AddressSuggestions&) = delete;
  AddressSuggestions& operator=(const AddressSuggestions&) = delete;

  // What is offered now, in order.
  std::vector<AddressSuggestion> Offered() const { return offered_; }
  // Whether the list is shown, and its rows as shown (for a click on one).
  bool Shown() const { return shown_; }
  Gtk::ListBox& List() { return list_; }
  // The site icon of row `index` as shown; null until the engine gives one.
  Glib::RefPtr<const Gdk::Pixbuf> RowIcon(int index) const;

 private:
  void Refill();
  void Show();
  void Hide();
  void Choose(int index);
  // Up and Down move through the list, Enter opens the one chosen, Escape
  // closes the list.
  bool KeyPressed(GdkEventKey* key);

  Gtk::Entry& entry_;
  std::function<bool()> editing_;
  Open open_;
  std::vector<AddressSuggestion> offered_;
  bool shown_ = false;  // offered; the list may still be on its way out
  Gtk::Popover popup_;
  Gtk::ListBox list_;
  std::optional<std::vector<AddressSuggestion>> favorites_;  // read once an edit starts
  std::vector<Gtk::Image*> row_icons_;                       // the rows' own, as they are now
  int filled_ = 0;                                           // counts the fillings of the list
  LifetimeToken lifetime_;
  sigc::connection changed_;
  sigc::connection focus_out_;
  sigc::connection keys_;
};

}  // namespace velnor
