/*
 * Offers favorites and visited pages under an address entry while the user types. Each change of
 * the entry's text runs Refill, which asks the history store for matches, merges them behind the
 * matching favorites and rewrites the list model that the GTK completion shows. The favorites are
 * read from disk when an edit first needs them and kept until the entry loses focus. Choosing a
 * row passes its address to the open callback.
 */
#include "main/address_suggestions.h"

#include <glib.h>
#include <gtkmm/cellrenderertext.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/favorites_folder.h"
#include "platform/guard.h"
#include "platform/history_store.h"
#include "platform/shortcut_files.h"
#include "platform/utf8_text.h"

namespace velnor {

namespace {

// Bounds for the disk scan, which runs inside a text change: it stops at 5000 shortcuts in the
// whole tree, and folders more than 16 levels below the root are not entered.
constexpr std::size_t kMostFavorites = 5000;
constexpr int kDeepestFavorites = 16;

// Case folding lets "NEWS" find "news" once both sides have passed through here. The text is made
// valid first because g_utf8_casefold expects valid UTF-8.
std::string Folded(const std::string& text) {
  const std::string valid = platform::utf8::MakeValid(text);
  gchar* folded = g_utf8_casefold(valid.c_str(), -1);
  std::string result(folded);
  g_free(folded);
  return result;
}

std::vector<std::string> FoldedWords(const std::string& typed) { return platform::utf8::Words(Folded(typed)); }

// Walks depth first and appends to the one `found` shared by all levels, so the size check limits
// the total and not each folder. A folder that cannot be opened adds nothing.
void CollectFavorites(const std::filesystem::path& folder, int depth, std::vector<AddressSuggestion>& found) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (found.size() >= kMostFavorites) return;
    // Links, pipes and devices are never opened: only what is really there.
    const auto status = it->symlink_status(ec);
    // Skips this entry alone: `continue` still runs it.increment(ec), which clears the error when
    // it succeeds, so the loop goes on.
    if (ec) continue;
    const std::filesystem::path& path = it->path();
    if (std::filesystem::is_directory(status)) {
      if (depth < kDeepestFavorites) CollectFavorites(path, depth + 1, found);
      continue;
    }
    if (!std::filesystem::is_regular_file(status) || path.extension() != ".url") continue;
    std::string url;
    try {
      url = platform::ReadUrlShortcutFile(path);
    } catch (...) {
      // An unreadable shortcut costs only its own suggestion.
      continue;
    }
    if (!url.empty()) found.push_back({platform::utf8::MakeValid(path.stem().string()), url, true});
  }
}

}  // namespace

// Words may match in different places: "gtk docs" fits the title "GTK reference" with an address
// ending in "/docs". Without the check for no words, all_of would be true for blank input and
// every favorite would match.
bool HoldsEveryWord(const std::string& typed, const std::string& title, const std::string& url) {
  const std::vector<std::string> words = FoldedWords(typed);
  if (words.empty()) return false;
  const std::string folded_title = Folded(title);
  const std::string folded_url = Folded(url);
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return folded_title.find(word) != std::string::npos || folded_url.find(word) != std::string::npos;
  });
}

// Favorites come first and win over a visited page with exactly the same address. With a limit of
// 8, three matching favorites and eight visited pages, one of them a duplicate, the result is the
// three favorites and the first five other pages. History is not matched against `typed` again.
std::vector<AddressSuggestion> MergeSuggestions(const std::string& typed,
                                                const std::vector<AddressSuggestion>& favorites,
                                                const std::vector<AddressSuggestion>& history, std::size_t limit) {
  std::vector<AddressSuggestion> merged;
  std::set<std::string> seen;
  for (const AddressSuggestion& favorite : favorites) {
    if (merged.size() >= limit) break;
    // The match is tested before the insert, so a favorite that doesn't match never claims its
    // address and hides the visited page.
    if (HoldsEveryWord(typed, favorite.title, favorite.url) && seen.insert(favorite.url).second)
      merged.push_back(favorite);
  }
  for (const AddressSuggestion& visited : history) {
    if (merged.size() >= limit) break;
    if (seen.insert(visited.url).second) merged.push_back(visited);
  }
  return merged;
}

// Returns the favorites unfiltered, so one reading serves every later change of the typed text.
std::vector<AddressSuggestion> ReadFavoritesForSuggestions() {
  std::vector<AddressSuggestion> found;
  CollectFavorites(platform::FileSystemFolder::FavoritesDirectory(), 0, found);
  return found;
}

AddressSuggestions::AddressSuggestions(Gtk::Entry& entry, std::function<bool()> editing, Open open)
    : entry_(entry), editing_(std::move(editing)), open_(std::move(open)) {
  model_ = Gtk::ListStore::create(columns_);
  completion_ = Gtk::EntryCompletion::create();
  completion_->set_model(model_);
  // The store has matched already; the list shows all it offers.
  completion_->set_match_func([](const Glib::ustring&, const Gtk::TreeModel::const_iterator&) { return true; });
  completion_->set_minimum_key_length(1);
  completion_->set_inline_completion(false);
  completion_->set_popup_single_match(true);
  // Plain text cells: a page's title is never read as markup.
  auto* title = Gtk::make_managed<Gtk::CellRendererText>();
  title->property_ellipsize() = Pango::ELLIPSIZE_END;
  title->property_width_chars() = 30;
  completion_->pack_start(*title, true);
  completion_->add_attribute(title->property_text(), columns_.title);
  auto* url = Gtk::make_managed<Gtk::CellRendererText>();
  url->property_ellipsize() = Pango::ELLIPSIZE_END;
  url->property_foreground() = "#4a6b9a";
  completion_->pack_start(*url, true);
  completion_->add_attribute(url->property_text(), columns_.url);
  // Runs ahead of GTK's default handler, and returning true stops that one from putting the row's
  // text into the entry.
  completion_->signal_match_selected().connect(
      [this](const Gtk::TreeModel::iterator& row) {
        // Copied out before the call: if open_ changes the entry's text, Refill clears the model
        // and this row with it.
        const std::string chosen = Glib::ustring((*row)[columns_.url]);
        DiscardFailures([&] { open_(chosen); });
        return true;
      },
      false);
  // Filled before the completion looks at the new text.
  changed_ = entry_.signal_changed().connect([this] { Refill(); });
  focus_out_ = entry_.signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        favorites_.reset();  // read again at the next edit: they may have changed
        return false;
      },
      false);
  // Has to follow the connection to the changed signal above: GTK attaches its own handler here,
  // and handlers run in the order they were connected.
  entry_.set_completion(completion_);
}

AddressSuggestions::~AddressSuggestions() {
  // The entry may outlive this (it goes with the window's widgets).
  changed_.disconnect();
  focus_out_.disconnect();
  // The entry holds its own reference to the completion, whose match handler captures `this`; left
  // attached, a later choice would call into a destroyed object.
  gtk_entry_set_completion(entry_.gobj(), nullptr);
}

void AddressSuggestions::Refill() {
  DiscardFailures([this] {
    // Cleared before asking editing_, so a change made outside editing leaves no old rows behind.
    model_->clear();
    if (!editing_()) return;
    const std::string typed = entry_.get_text();
    std::vector<AddressSuggestion> visited;
    // Asks for a full kLimit although favorites go first, since none of them may match. Without a
    // usable store the favorites are offered alone.
    if (auto store = platform::HistoryStore::Default(); store && store->Usable())
      for (auto& page : store->Suggest(typed, static_cast<int>(kLimit)))
        visited.push_back({std::move(page.title), std::move(page.url), false});
    if (!favorites_) favorites_ = ReadFavoritesForSuggestions();
    for (const AddressSuggestion& suggestion : MergeSuggestions(typed, *favorites_, visited, kLimit)) {
      Gtk::TreeModel::Row row = *model_->append();
      // A page without a title is known by its address.
      row[columns_.title] = platform::utf8::MakeValid(suggestion.title.empty() ? suggestion.url : suggestion.title);
      row[columns_.url] = platform::utf8::MakeValid(suggestion.url);
      row[columns_.favorite] = suggestion.favorite;
    }
  });
}

// Reads the rows back from the model, in the order shown; a page without a title therefore comes
// back with its address as the title.
std::vector<AddressSuggestion> AddressSuggestions::Offered() const {
  std::vector<AddressSuggestion> offered;
  for (const auto& row : model_->children())
    offered.push_back({Glib::ustring(row[columns_.title]), Glib::ustring(row[columns_.url]), row[columns_.favorite]});
  return offered;
}

}  // namespace velnor
