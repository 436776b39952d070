// The history menu over the real History folder and GTK menus: periods,
// sites and visits, their hints, and the rebuild after a chosen visit.
#include "shell/history_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/history_store.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/main_loop.h"

namespace velnor::testing {
namespace {

using ::testing::ElementsAre;

// Each test records visits in the store, builds the menu from it and then walks the GTK items as a
// user would. Build comes after the visits that the first look should show; visits recorded later
// appear when a folder is opened or the menu is rebuilt.
class HistoryMenuTest : public ::testing::Test {
 protected:
  // The store is emptied first, because it is the default one and visits from an earlier test
  // would otherwise show up as extra sites.
  void SetUp() override {
    store = platform::HistoryStore::Default();
    ASSERT_TRUE(store->Usable());
    store->DeleteAll();
  }

  // The root item has to be set before BuildMenu, which fills it. The handler installed here only
  // notes sender and address; tests that need more replace it after Build.
  THistoryMenu& Build() {
    menu = std::make_unique<THistoryMenu>();
    menu->HistoryRootItem = &root;
    menu->BuildMenu();
    menu->OnURLSelected = [this](Gtk::Widget* sender, const std::string& url) { chosen.emplace_back(sender, url); };
    return *menu;
  }

  void Visit(const std::string& url, const std::string& title) {
    // Stamped with the present time, which is why the tests find these visits under "今天".
    store->RecordVisit(url, title, std::chrono::system_clock::now());
  }

  // Opens one folder after another and looks for the next caption in the one just opened. At least
  // one caption is needed, since the last opened folder is what gets returned.
  Gtk::Menu& OpenPath(const std::vector<std::string>& captions) {
    Gtk::MenuShell* shell = &root;
    Gtk::Menu* opened = nullptr;
    for (const std::string& caption : captions) {
      TShellMenuItem* item = FindEntry(*shell, caption);
      // A missing caption ends the test with its name in the message instead of a null
      // dereference.
      if (!item) throw std::runtime_error("no entry " + caption);
      opened = &OpenFolder(*item);
      shell = opened;
    }
    return *opened;
  }

  // Set when the object it watches is finalized; they outlive the menus.
  GObject* watched_top = nullptr;
  GObject* watched_visit = nullptr;
  std::shared_ptr<platform::HistoryStore> store;
  Gtk::Menu root;  // before the menu: it outlives it
  std::unique_ptr<THistoryMenu> menu;
  std::vector<std::pair<Gtk::Widget*, std::string>> chosen;
};

// GObject sets the slot to null when the widget is finalized. It keeps the slot's address until
// then, so the slot must outlive the widget; the tests pass fixture members for that reason.
void Watch(Gtk::Widget& widget, GObject*& slot) {
  slot = G_OBJECT(widget.gobj());
  g_object_add_weak_pointer(slot, reinterpret_cast<gpointer*>(&slot));
}

TEST_F(HistoryMenuTest, AnEmptyHistoryLeavesTheMenuWithoutItems) {
  Build();
  EXPECT_TRUE(root.get_children().empty());
  EXPECT_TRUE(menu->Entries().empty());
}

TEST_F(HistoryMenuTest, TodaysVisitsShowBySiteWithWholeTitlesAndTheirAddressesAsHints) {
  // Long and partly multi-byte, to show that a title is neither shortened nor cut inside a
  // character.
  const std::string long_title = "The " + std::string(120, 'x') + " 很长的标题";
  Visit("http://b.example/", "");
  Visit("http://a.example/two", long_title);
  Visit("http://a.example/one", "One");
  Visit("file:///tmp/local.html", "Local");
  Build();

  EXPECT_THAT(Shown(root), ElementsAre("今天 >"));
  EXPECT_EQ(FindEntry(root, "今天")->Hint(), "");  // the top level has no hints
  // Sites are not listed in the order visited: b.example was recorded first but comes second. The
  // local file has no host and is grouped under "我的电脑".
  EXPECT_THAT(Shown(OpenPath({"今天"})), ElementsAre("a.example >", "b.example >", "我的电脑 >"));

  Gtk::Menu& site = OpenPath({"今天", "a.example"});
  EXPECT_THAT(Shown(site), ElementsAre("One", long_title));
  EXPECT_EQ(FindEntry(site, "One")->Hint(), "http://a.example/one");
  EXPECT_EQ(FindEntry(site, "One")->get_tooltip_text(), "http://a.example/one");
  EXPECT_EQ(FindEntry(site, long_title)->Hint(), "http://a.example/two");
  // This visit was recorded with an empty title, so its address serves as the caption.
  EXPECT_THAT(Shown(OpenPath({"今天", "b.example"})), ElementsAre("http://b.example/"));

  // Opened again, nothing is added.
  const std::size_t records = menu->Entries().size();
  // The number of records is compared as well, because records added twice need not show in the
  // captions.
  EXPECT_THAT(Shown(OpenPath({"今天", "a.example"})), ElementsAre("One", long_title));
  EXPECT_EQ(menu->Entries().size(), records);
}

TEST_F(HistoryMenuTest, AFolderEmptiedSinceTheMenuWasBuiltShowsEmpty) {
  Visit("http://a.example/", "A");
  Build();
  // "今天" is already in the menu, but its contents are read when it is opened, so the folder finds
  // nothing and shows a disabled placeholder.
  store->DeleteAll();
  EXPECT_THAT(Shown(OpenPath({"今天"})), ElementsAre(" (Empty) |disabled"));
}

TEST_F(HistoryMenuTest, ChoosingAVisitRaisesItsAddressAndRebuildsOnlyAfterTheHandlerReturned) {
  Visit("http://a.example/", "A");
  Build();
  Gtk::Menu& site = OpenPath({"今天", "a.example"});
  TShellMenuItem& visit = *FindEntry(site, "A");
  Watch(*FindEntry(root, "今天"), watched_top);
  Watch(visit, watched_visit);

  // Starts as true so that a handler that is never called fails the check below.
  bool rebuilt_during_handler = true;
  menu->OnURLSelected = [&](Gtk::Widget* sender, const std::string& url) {
    chosen.emplace_back(sender, url);
    // Three signs of a rebuild: one is pending, the item is finalized, or another item has its
    // place. The finalized test comes before the lookup, so site is searched only while its item
    // still exists.
    rebuilt_during_handler = menu->RebuildPending() || watched_visit == nullptr || FindEntry(site, "A") != &visit;
    Visit("http://a.example/b", "B");  // the page it leads to
  };
  Choose(site, visit);
  EXPECT_THAT(chosen, ElementsAre(std::pair<Gtk::Widget*, std::string>(&visit, "http://a.example/")));
  EXPECT_FALSE(rebuilt_during_handler);
  EXPECT_TRUE(menu->RebuildPending());
  // The chosen item must outlive the choice, since its own signal is still being handled. It is
  // destroyed later, from the main loop.
  EXPECT_NE(watched_visit, nullptr);

  RunUntil([&] { return !menu->RebuildPending(); }, "the rebuild after the choice");
  EXPECT_EQ(watched_top, nullptr) << "the old items are destroyed";
  EXPECT_EQ(watched_visit, nullptr) << "the chosen item is destroyed";
  // The path is opened anew because site and visit refer to widgets that the rebuild destroyed.
  // "B" is there because the handler recorded it before the rebuild.
  EXPECT_THAT(Shown(OpenPath({"今天", "a.example"})), ElementsAre("A", "B"));
}

TEST_F(HistoryMenuTest, OpenedAgainBeforeTheRebuildAfterAChoiceItIsRebuiltAsItOpensAndNeverWhileOpen) {
  Visit("http://a.example/", "A");
  Build();
  Gtk::Menu& site = OpenPath({"今天", "a.example"});
  menu->OnURLSelected = [&](Gtk::Widget*, const std::string&) { Visit("http://a.example/b", "B"); };
  Choose(site, *FindEntry(site, "A"));
  ASSERT_TRUE(menu->RebuildPending());
  // The user is back in the menu before the loop came to the rebuild (a
  // busy loop puts it off): it opens with the history as it is now.
  root.show();
  // Showing the root rebuilt it at once, without a turn of the main loop, and used up the pending
  // rebuild. The earlier site reference must not be used from here on.
  EXPECT_FALSE(menu->RebuildPending());
  Watch(*FindEntry(root, "今天"), watched_top);
  EXPECT_THAT(Shown(OpenPath({"今天", "a.example"})), ElementsAre("A", "B"));
  // Nothing takes the items away under the pointer while it is open.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // With the loop drained, a rebuild that was still queued would have finalized this item.
  EXPECT_NE(watched_top, nullptr);
  root.hide();
}

TEST_F(HistoryMenuTest, WithoutAHandlerAChosenVisitStillRebuildsAndAGoneMenuDoesNot) {
  Visit("http://a.example/", "A");
  Build();
  // An empty handler must be skipped, yet the rebuild has to follow all the same.
  menu->OnURLSelected = nullptr;
  Gtk::Menu* site = &OpenPath({"今天", "a.example"});
  Watch(*FindEntry(root, "今天"), watched_top);
  Choose(*site, *FindEntry(*site, "A"));
  ASSERT_TRUE(menu->RebuildPending());
  RunUntil([&] { return !menu->RebuildPending(); }, "the rebuild after the choice");
  EXPECT_EQ(watched_top, nullptr);
  EXPECT_THAT(Shown(root), ElementsAre("今天 >"));

  // A menu destroyed before its pending rebuild: the rebuild never runs.
  site = &OpenPath({"今天", "a.example"});
  Choose(*site, *FindEntry(*site, "A"));
  ASSERT_TRUE(menu->RebuildPending());
  menu.reset();
  // The root belongs to the test and survives, but the menu takes its items out of it when
  // destroyed.
  EXPECT_TRUE(root.get_children().empty());
  // Gives a leftover callback the time to run; it would put items back into the root.
  RunFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(root.get_children().empty());
}

}  // namespace
}  // namespace velnor::testing
