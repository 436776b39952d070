// Suggestions under the address box: favorites and history that hold every
// typed word, offered only while the user types, and one opens on choice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "main/address_suggestions.h"
#include "platform/favorites_folder.h"
#include "platform/history_store.h"
#include "platform/shortcut_files.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// The first test checks matching and merging on fixed lists. The second writes a favorite and some
// visits to the real stores, starts the main window, types into the address box and picks a
// suggestion through the completion's own signal. Offers are read straight after set_text, with no
// wait in between, so they have to be ready as soon as the text changes.
TEST(AddressSuggestionRules, EveryWordInTitleOrAddressFavoritesFirstEachAddressOnce) {
  // The words may match in different places and in any case: NEWS is found in the address, 今日 in
  // the title.
  EXPECT_TRUE(HoldsEveryWord("NEWS 今日", "今日新闻", "http://news.example/"));
  EXPECT_FALSE(HoldsEveryWord("news sport", "今日新闻", "http://news.example/"));
  // Blanks alone hold no word and must match nothing, not everything.
  EXPECT_FALSE(HoldsEveryWord("  ", "anything", "http://x/"));
  const std::vector<AddressSuggestion> favorites{{"News site", "http://news.example/", true},
                                                 {"Weather", "http://weather.example/", true}};
  const std::vector<AddressSuggestion> history{{"Old news", "http://news.example/", false},
                                               {"News 2", "http://news2.example/", false},
                                               {"News 3", "http://news3.example/", false}};
  // history[0] matches but repeats the address of favorites[0], so it is dropped; Weather lacks
  // the word. Three entries remain, which the limit of 2 below cuts short.
  EXPECT_EQ(MergeSuggestions("news", favorites, history, 8),
            (std::vector<AddressSuggestion>{favorites[0], history[1], history[2]}));
  EXPECT_EQ(MergeSuggestions("news", favorites, history, 2).size(), 2u);
}

using AddressSuggestionsTest = MainWindowTest;

TEST_F(AddressSuggestionsTest, TypingOffersMatchesAndChoosingOneOpensIt) {
  const fs::path favorites = platform::FileSystemFolder::FavoritesDirectory();
  fs::create_directories(favorites / "子文件夹");
  // The favorite sits in a subfolder, so the search must go below the top folder. Its title is the
  // file name without .url.
  ASSERT_TRUE(platform::WriteUrlShortcut(favorites / "子文件夹" / "Zebra favorite.url", server.Url("/title?t=fav")));
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(store && store->Usable());
  const auto now = std::chrono::system_clock::now();
  const std::string often = server.Url("/title?t=often");
  const std::string once = server.Url("/title?t=once");
  // Five visits now against a single one 48 hours ago put this page ahead of the other in the
  // offers.
  for (int i = 0; i < 5; ++i) store->RecordVisit(often, "Zebra <b>often</b>", now);
  store->RecordVisit(once, "Zebra once", now - std::chrono::hours(48));
  store->RecordVisit(server.Url("/title?t=other"), "Giraffe", now);

  Start();
  Gtk::Entry& entry = *Window().CmbURL.get_entry();
  entry.grab_focus();
  entry.set_text("zebra");
  const auto offered = Window().Suggestions().Offered();
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0], (AddressSuggestion{"Zebra favorite", server.Url("/title?t=fav"), true}));
  // Titles stay text, as the page gave them.
  EXPECT_EQ(offered[1], (AddressSuggestion{"Zebra <b>often</b>", often, false}));
  EXPECT_EQ(offered[2].url, once);
  // Only one title holds both words; the favorite and the often visited page drop out.
  entry.set_text("zebra once");
  ASSERT_EQ(Window().Suggestions().Offered().size(), 1u);

  // Choosing opens it, as the address typed in full would.
  auto completion = Window().Suggestions().Completion();
  auto model = completion->get_model();
  GtkTreeIter first;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model->gobj(), &first));
  gboolean handled = FALSE;
  // A handler that returns TRUE keeps GTK from putting the row's text into the entry itself.
  g_signal_emit_by_name(completion->gobj(), "match-selected", model->gobj(), &first, &handled);
  EXPECT_TRUE(handled);
  // The choice opens in a second tab, at index 1.
  ASSERT_EQ(Window().Tabs().Count(), 2);
  WaitIdle(BrowserOfTab(1), "the chosen page");
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), once);

  // An address the window shows is no typing: nothing is offered.
  EXPECT_TRUE(Window().Suggestions().Offered().empty());
}

}  // namespace
}  // namespace velnor::testing
