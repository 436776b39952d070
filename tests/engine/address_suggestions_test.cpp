// Suggestions under the address box: favorites and history that hold every
// typed word, offered only while the user types, and one opens on choice.
#include "main/address_suggestions.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/listboxrow.h>

#include <chrono>
#include <filesystem>

#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// The texts of row `index` of the list as a person reads them.
std::vector<std::string> RowTexts(Gtk::ListBox& list, int index) {
  std::vector<std::string> texts;
  Gtk::ListBoxRow* row = list.get_row_at_index(index);
  // An index past the end gives an empty vector, so a caller's comparison fails with a readable
  // difference instead of a crash on null.
  if (!row) return texts;
  // The cast gives null when the row's child is no container. Only direct children of that
  // container are read, in their order, so the result is title first and address second as long as
  // the row packs its labels that way.
  auto* line = dynamic_cast<Gtk::Container*>(row->get_child());
  if (!line) return texts;
  for (Gtk::Widget* child : line->get_children())
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) texts.push_back(label->get_text());
  return texts;
}

// "NEWS" stands only in the address, in another case, and "今日" only in the title: each word may be
// found in either place.
TEST(AddressSuggestionRules, EveryWordInTitleOrAddressFavoritesFirstEachAddressOnce) {
  EXPECT_TRUE(HoldsEveryWord("NEWS 今日", "今日新闻", "http://news.example/"));
  // "sport" is in neither, and one missing word is enough to refuse, though "news" is there.
  EXPECT_FALSE(HoldsEveryWord("news sport", "今日新闻", "http://news.example/"));
  // Blanks hold no word at all. Without a rule of its own this would match every page.
  EXPECT_FALSE(HoldsEveryWord("  ", "anything", "http://x/"));
  const std::vector<AddressSuggestion> favorites{{"News site", "http://news.example/", true},
                                                 {"Weather", "http://weather.example/", true}};
  // The first entry has the address of the first favorite under another title, so it shows that
  // repeats are told by address.
  const std::vector<AddressSuggestion> history{{"Old news", "http://news.example/", false},
                                               {"News 2", "http://news2.example/", false},
                                               {"News 3", "http://news3.example/", false}};
  // "Weather" lacks the word and "Old news" repeats a favorite's address, which leaves one
  // favorite and two visits.
  EXPECT_EQ(MergeSuggestions("news", favorites, history, 8),
            (std::vector<AddressSuggestion>{favorites[0], history[1], history[2]}));
  // Three entries match, so the limit of 2 is what cuts the list.
  EXPECT_EQ(MergeSuggestions("news", favorites, history, 2).size(), 2u);
}

using AddressSuggestionsTest = MainWindowTest;

TEST_F(AddressSuggestionsTest, TypingOffersMatchesAndChoosingOneOpensIt) {
  const fs::path favorites = platform::FileSystemFolder::FavoritesDirectory();
  // The favorite lies in a subfolder, so it is found only if the search goes below the top folder.
  fs::create_directories(favorites / "子文件夹");
  ASSERT_TRUE(platform::WriteUrlShortcut(favorites / "子文件夹" / "Zebra favorite.url", server.Url("/title?t=fav")));
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(store && store->Usable());
  const auto now = std::chrono::system_clock::now();
  const std::string often = server.Url("/title?t=often");
  const std::string once = server.Url("/title?t=once");
  // This page has both more visits and later ones than the next, so its place before it does not
  // tell which of the two decides.
  for (int i = 0; i < 5; ++i) store->RecordVisit(often, "Zebra <b>often</b>", now);
  store->RecordVisit(once, "Zebra once", now - std::chrono::hours(48));
  // Holds no "zebra" in title or address, so it must stay out of the first list. The keyboard part
  // below needs it.
  store->RecordVisit(server.Url("/title?t=other"), "Giraffe", now);

  Start();
  Gtk::Entry& entry = *Window().CmbURL.get_entry();
  AddressSuggestions& suggestions = Window().Suggestions();
  Click(entry);
  TypeText("zebra");
  ASSERT_TRUE(RunUntil([&] { return suggestions.Shown() && suggestions.Offered().size() == 3; }, "three suggestions"));
  const auto offered = suggestions.Offered();
  // The title is the shortcut's file name without ".url".
  EXPECT_EQ(offered[0], (AddressSuggestion{"Zebra favorite", server.Url("/title?t=fav"), true}));
  // Titles stay text, as the page gave them.
  EXPECT_EQ(offered[1], (AddressSuggestion{"Zebra <b>often</b>", often, false}));
  EXPECT_EQ(offered[2].url, once);
  // get_text() leaves out markup that a label has parsed, so the tags appear here only if the
  // title was set as plain text.
  EXPECT_EQ(RowTexts(suggestions.List(), 1), (std::vector<std::string>{"Zebra <b>often</b>", often}));
  // The box now holds "zebra once", and only one title has both words.
  TypeText(" once");
  ASSERT_TRUE(RunUntil([&] { return suggestions.Offered().size() == 1; }, "one suggestion"));

  // A click on it opens it, as the address typed in full would (in the
  // blank home tab, which holds nothing yet).
  Settle();
  // The row's place on the screen is read after the list has shrunk from three rows to one.
  Click(CentreOf(*suggestions.List().get_row_at_index(0)));
  ASSERT_TRUE(RunUntil([&] { return Window().WebBrowser1->DisplayAddress() == once; }, "the chosen page"));
  EXPECT_TRUE(WaitIdle(Window().WebBrowser1, "the chosen page"));
  EXPECT_TRUE(RunUntil([&] { return !suggestions.Shown(); }, "the list to go"));

  // The keyboard does the same: Down chooses, Enter opens, in a new tab now.
  Click(entry);
  TypeText("giraffe");
  ASSERT_TRUE(RunUntil([&] { return suggestions.Shown() && suggestions.Offered().size() == 1; }, "the giraffe"));
  // Sent only once the giraffe row is shown, since Down needs a row to move to.
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Return);
  // The first tab now holds the page opened by the click, so this one goes to a second tab, index
  // 1.
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the page chosen with the keys"));
  EXPECT_EQ(BrowserOfTab(1)->DisplayAddress(), server.Url("/title?t=other"));

  // An address the window shows is no typing: nothing is offered.
  WaitIdle(BrowserOfTab(1), "the page chosen with the keys");
  EXPECT_TRUE(suggestions.Offered().empty());
}

TEST_F(AddressSuggestionsTest, APageWithoutATitleIsOfferedByItsAddress) {
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(store && store->Usable());
  const std::string untitled = server.Url("/title?t=yak");
  // With an empty title, "yak" can match only in the address.
  store->RecordVisit(untitled, "", std::chrono::system_clock::now());

  Start();
  AddressSuggestions& suggestions = Window().Suggestions();
  Click(*Window().CmbURL.get_entry());
  TypeText("yak");
  ASSERT_TRUE(RunUntil([&] { return suggestions.Shown() && suggestions.Offered().size() == 1; }, "the untitled page"));
  // The address stands in for the missing title, so the row shows it twice.
  EXPECT_EQ(suggestions.Offered()[0], (AddressSuggestion{untitled, untitled, false}));
  EXPECT_EQ(RowTexts(suggestions.List(), 0), (std::vector<std::string>{untitled, untitled}));
}

TEST_F(AddressSuggestionsTest, WhileTheListIsShownAClickOnGoOpensWhatWasTyped) {
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(store && store->Usable());
  // Its address begins with the server's own, so typing that much is enough to match it.
  store->RecordVisit(server.Url("/title?t=kept"), "Kept page", std::chrono::system_clock::now());
  Start();
  Click(*Window().CmbURL.get_entry());
  const std::string typed = server.Url("/title?t=new");
  // Typing the server's address offers the kept page on the way.
  TypeText(server.Url("/"));
  // The rest is typed only after the list has been seen, so the click on Go comes after a list has
  // been offered.
  ASSERT_TRUE(RunUntil([&] { return Window().Suggestions().Shown(); }, "the list"));
  TypeText("title?t=new");
  Click(Window().btnGo);
  // The kept page has a different address, so a click that took the offered row instead would
  // never meet this condition.
  ASSERT_TRUE(RunUntil([&] { return BrowserOfTab(0)->DisplayAddress() == typed; }, "the typed address to open"));
  EXPECT_TRUE(RunUntil([&] { return !Window().Suggestions().Shown(); }, "the list to go"));
}

}  // namespace
}  // namespace velnor::testing
