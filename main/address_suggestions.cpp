/*
 * Offers matching favorites and visited pages below a text entry while the user types. Each text
 * change runs Refill, which gathers history matches and the cached favorites, merges them into
 * offered_, rebuilds the list rows from it and then shows or hides the popover. A row's index is
 * also its index in offered_, so a click or Enter leads through Choose to the address handed to
 * the open callback. Losing focus hides the list and drops the cached favorites. Site icons may
 * arrive after the rows are built, and a filling counter keeps late ones out of newer rows.
 */
#include "main/address_suggestions.h"

#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/listboxrow.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/base/guard.h"
#include "platform/base/utf8_text.h"
#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/history_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "webbrowser/site_icons.h"

namespace velnor {

namespace {

constexpr std::size_t kMostFavorites = 5000;
// The starting folder is depth 0 and a folder at depth 16 is still read, but its subfolders are
// not.
constexpr int kDeepestFavorites = 16;

// Case folding needs valid UTF-8, so broken bytes are repaired first. GLib allocates the folded
// copy, which has to be released with g_free.
std::string Folded(const std::string& text) {
  const std::string valid = platform::utf8::MakeValid(text);
  gchar* folded = g_utf8_casefold(valid.c_str(), -1);
  std::string result(folded);
  g_free(folded);
  return result;
}

std::vector<std::string> FoldedWords(const std::string& typed) { return platform::utf8::Words(Folded(typed)); }

// The recursion appends to one shared vector, so kMostFavorites bounds the whole tree and not each
// folder.
void CollectFavorites(const std::filesystem::path& folder, int depth, std::vector<AddressSuggestion>& found) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (found.size() >= kMostFavorites) return;
    // Links, pipes and devices are never opened: only what is really there.
    const auto status = it->symlink_status(ec);
    // Skips just this entry: the loop's increment resets ec when it succeeds. If the increment
    // itself fails, ec stays set and ends the walk of this folder.
    if (ec) continue;
    const std::filesystem::path& path = it->path();
    // The status is that of the entry itself, so a link to a folder does not count as a directory.
    // Links therefore cannot lead the walk round in a circle.
    if (std::filesystem::is_directory(status)) {
      if (depth < kDeepestFavorites) CollectFavorites(path, depth + 1, found);
      continue;
    }
    if (!std::filesystem::is_regular_file(status) || path.extension() != ".url") continue;
    std::string url;
    // A shortcut that cannot be read costs only itself; the rest of the folder is still collected.
    try {
      url = platform::ReadUrlShortcutFile(path);
    } catch (...) {
      continue;
    }
    // The file name without its extension becomes the title: "News.url" is offered as "News".
    if (!url.empty()) found.push_back({platform::utf8::MakeValid(path.stem().string()), url, true});
  }
}

}  // namespace

bool HoldsEveryWord(const std::string& typed, const std::string& title, const std::string& url) {
  const std::vector<std::string> words = FoldedWords(typed);
  // Without this, all_of over no words would be true and blank input would match every favorite.
  if (words.empty()) return false;
  const std::string folded_title = Folded(title);
  const std::string folded_url = Folded(url);
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return folded_title.find(word) != std::string::npos || folded_url.find(word) != std::string::npos;
  });
}

std::vector<AddressSuggestion> MergeSuggestions(const std::string& typed,
                                                const std::vector<AddressSuggestion>& favorites,
                                                const std::vector<AddressSuggestion>& history, std::size_t limit) {
  std::vector<AddressSuggestion> merged;
  std::set<std::string> seen;
  for (const AddressSuggestion& favorite : favorites) {
    if (merged.size() >= limit) break;
    // The match is tested before the address is recorded. A favorite that does not match thus
    // leaves its address free for a history entry further down.
    if (HoldsEveryWord(typed, favorite.title, favorite.url) && seen.insert(favorite.url).second)
      merged.push_back(favorite);
  }
  for (const AddressSuggestion& visited : history) {
    if (merged.size() >= limit) break;
    if (seen.insert(visited.url).second) merged.push_back(visited);
  }
  return merged;
}

std::vector<AddressSuggestion> ReadFavoritesForSuggestions() {
  std::vector<AddressSuggestion> found;
  CollectFavorites(platform::FileSystemFolder::FavoritesDirectory(), 0, found);
  return found;
}

AddressSuggestions::AddressSuggestions(Gtk::Entry& entry, std::function<bool()> editing, Open open)
    : entry_(entry), editing_(std::move(editing)), open_(std::move(open)), popup_(entry) {
  // No grab and no focus of its own: the keyboard stays in the box.
  popup_.set_modal(false);
  popup_.set_position(Gtk::POS_BOTTOM);
  popup_.set_can_focus(false);
  popup_.get_style_context()->add_class("velnor-suggestions");
  list_.set_selection_mode(Gtk::SELECTION_SINGLE);
  list_.set_activate_on_single_click(true);
  list_.set_can_focus(false);
  popup_.add(list_);
  list_.show();
  if (auto accessible = list_.get_accessible()) accessible->set_name("地址建议");
  list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) { Choose(row->get_index()); });
  // Filled as the text changes.
  changed_ = entry_.signal_changed().connect([this] { Refill(); });
  // The final false connects ahead of the entry's default handler, and returning false lets the
  // entry go on with its own focus handling.
  focus_out_ = entry_.signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        favorites_.reset();  // read again at the next edit: they may have changed
        Hide();
        return false;
      },
      false);
  // Runs before the entry's own key handling, so the arrows and Enter can be taken for the list
  // first.
  keys_ = entry_.signal_key_press_event().connect([this](GdkEventKey* key) { return KeyPressed(key); }, false);
}

AddressSuggestions::~AddressSuggestions() {
  // The entry may outlive this (it goes with the window's widgets).
  changed_.disconnect();
  focus_out_.disconnect();
  keys_.disconnect();
}

Glib::RefPtr<const Gdk::Pixbuf> AddressSuggestions::RowIcon(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= row_icons_.size()) return {};
  const Gtk::Image* icon = row_icons_[static_cast<std::size_t>(index)];
  // An image still waiting for its icon holds no pixbuf, so it yields null just as an index out of
  // range does.
  return icon->get_storage_type() == Gtk::IMAGE_PIXBUF ? icon->get_pixbuf() : Glib::RefPtr<const Gdk::Pixbuf>();
}

void AddressSuggestions::Refill() {
  DiscardFailures([this] {
    offered_.clear();
    if (editing_()) {
      const std::string typed = entry_.get_text();
      std::vector<AddressSuggestion> visited;
      if (auto store = platform::HistoryStore::Default(); store && store->Usable())
        for (auto& page : store->Suggest(typed, static_cast<int>(kLimit)))
          visited.push_back({std::move(page.title), std::move(page.url), false});
      // One read of the folder serves all edits until the focus leaves, instead of walking the
      // disk at each keystroke.
      if (!favorites_) favorites_ = ReadFavoritesForSuggestions();
      for (AddressSuggestion& suggestion : MergeSuggestions(typed, *favorites_, visited, kLimit)) {
        // Named as the History folder names a page: by its address when it has no title.
        suggestion.title = platform::VisitDisplayName(suggestion.url, suggestion.title);
        // Done after the merge, so duplicates are compared by their unrepaired addresses. The
        // label needs valid UTF-8, and Choose opens this repaired text.
        suggestion.url = platform::utf8::MakeValid(suggestion.url);
        offered_.push_back(std::move(suggestion));
      }
    }
    // Rows are managed: each goes as it leaves the list.
    row_icons_.clear();
    // An icon requested by filling 3 that arrives during filling 4 is dropped, because the same
    // index may now belong to another page.
    const int filling = ++filled_;
    for (Gtk::Widget* row : list_.get_children()) list_.remove(*row);
    for (const AddressSuggestion& suggestion : offered_) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      // The site's icon once the engine has it; the room is kept meanwhile.
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_size_request(site_icons::kIconSize, site_icons::kIconSize);
      line->pack_start(*icon, Gtk::PACK_SHRINK);
      const std::size_t index = row_icons_.size();
      // Stored before the icon is requested, so that an answer given at once would already find
      // its slot.
      row_icons_.push_back(icon);
      site_icons::IconFor(suggestion.url, lifetime_, [this, filling, index](const Glib::RefPtr<Gdk::Pixbuf>& known) {
        // Only into the rows of the filling that asked.
        if (known && filling == filled_ && index < row_icons_.size()) row_icons_[index]->set(known);
      });
      // Plain text: a page's title is never read as markup.
      auto* title = Gtk::make_managed<Gtk::Label>(suggestion.title);
      title->set_ellipsize(Pango::ELLIPSIZE_END);
      title->set_width_chars(30);
      title->set_max_width_chars(40);
      title->set_xalign(0);
      auto* url = Gtk::make_managed<Gtk::Label>(suggestion.url);
      url->set_ellipsize(Pango::ELLIPSIZE_END);
      url->set_xalign(0);
      url->get_style_context()->add_class("velnor-suggestion-address");
      line->pack_start(*title, Gtk::PACK_SHRINK);
      line->pack_start(*url, Gtk::PACK_EXPAND_WIDGET);
      line->set_margin_start(4);
      line->set_margin_end(4);
      auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
      row->set_can_focus(false);
      row->add(*line);
      row->show_all();
      list_.append(*row);
    }
    if (offered_.empty()) {
      Hide();
    } else {
      Show();
    }
  });
}

void AddressSuggestions::Show() {
  if (!entry_.has_focus()) return;
  popup_.set_size_request(entry_.get_allocated_width(), -1);
  // Nothing is selected at first, so Enter keeps meaning the typed text until an arrow key picks a
  // row.
  list_.unselect_all();
  shown_ = true;
  popup_.popup();
}

void AddressSuggestions::Hide() {
  shown_ = false;
  if (popup_.get_visible()) popup_.popdown();
}

void AddressSuggestions::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(offered_.size())) return;
  // A copy, because opening may change the entry's text, and the Refill that follows clears
  // offered_.
  const std::string chosen = offered_[static_cast<std::size_t>(index)].url;
  Hide();
  DiscardFailures([&] { open_(chosen); });
}

bool AddressSuggestions::KeyPressed(GdkEventKey* key) {
  // With the list hidden every key passes through to the entry. Below, returning true consumes the
  // key.
  if (!Shown()) return false;
  Gtk::ListBoxRow* selected = list_.get_selected_row();
  const int at = selected ? selected->get_index() : -1;
  const int count = static_cast<int>(offered_.size());
  switch (key->keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      // No selection counts as -1, so Down starts at row 0. With 3 rows, Down on row 2 gives (2 +
      // 1) % 3 and wraps to row 0.
      if (Gtk::ListBoxRow* next = list_.get_row_at_index((at + 1) % count)) list_.select_row(*next);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      // Up does not wrap: from the first row it clears the selection, which gives Enter back to
      // the typed text.
      if (at <= 0) {
        list_.unselect_all();
      } else if (Gtk::ListBoxRow* previous = list_.get_row_at_index(at - 1)) {
        list_.select_row(*previous);
      }
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      if (at < 0) {
        Hide();
        return false;  // the typed address goes
      }
      Choose(at);
      return true;
    case GDK_KEY_Escape: Hide(); return true;
    default: return false;
  }
}

}  // namespace velnor
