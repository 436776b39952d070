#pragma once
// The drop-down under the address box that offers, while the user types,
// pages from the history and the favorites whose title or address holds
// every typed word. Arrow keys and Enter, or a click, open one.
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/liststore.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
  std::vector<AddressSuggestion> Offered() const;
  Glib::RefPtr<Gtk::EntryCompletion> Completion() const { return completion_; }

 private:
  void Refill();

  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(title);
      add(url);
      add(favorite);
    }
    Gtk::TreeModelColumn<Glib::ustring> title;
    Gtk::TreeModelColumn<Glib::ustring> url;
    Gtk::TreeModelColumn<bool> favorite;
  };

  Gtk::Entry& entry_;
  std::function<bool()> editing_;
  Open open_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> model_;
  Glib::RefPtr<Gtk::EntryCompletion> completion_;
  std::optional<std::vector<AddressSuggestion>> favorites_;  // read once an edit starts
  sigc::connection changed_;
  sigc::connection focus_out_;
};

}  // namespace velnor
