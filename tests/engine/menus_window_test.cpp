// The favorites and history menus in the main window: built at start, a
// choice loads in the current tab, the favorites menu follows the active
// page and the last title.
#include <gmock/gmock.h>

#include <limits>

#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/add_favorite_dialog.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The title the history keeps for `url`; "" when it has none.
std::string TitleInHistory(platform::HistoryStore& store, const std::string& url) {
  std::string title;
  // The time range runs from 0 to the largest 64-bit value, so the date excludes no page with a
  // time from 0 on; only the host narrows the search.
  store.ForEachPageBetween(platform::HistoryStore::HostOf(url), 0, std::numeric_limits<std::int64_t>::max(),
                           [&](const platform::HistoryStore::Page& page) {
                             // Compares the whole address, as one host can have many pages. If
                             // several entries match, the last one handed over wins.
                             if (page.url == url) title = page.title;
                           });
  return title;
}

TEST_F(MainWindowTest, AFavoriteChosenFromASubmenuLoadsInTheCurrentTab) {
  const fs::path favorites = platform::FileSystemFolder::FavoritesDirectory();
  fs::create_directories(favorites / "News");
  ASSERT_TRUE(platform::WriteUrlShortcut(favorites / "News" / "Story.url", server.Url("/title?t=story")));
  Start();
  const std::string first_tab = Window().WebBrowser1->LocationURL();
  ASSERT_TRUE(Window().OpenTab(server.Url("/title?t=second"), "second"));
  ASSERT_EQ(Window().PageControl.get_current_page(), 1);

  Gtk::Menu& menu = Window().MnFavori.Submenu;
  EXPECT_THAT(Shown(menu), ElementsAre("添加到收藏夹(_A)", "整理收藏夹(_O)", "-", "News >"));
  Gtk::Menu& news = PointAtFolder(*Window().ToolBarMenuButtons[0], menu, "News");
  EXPECT_THAT(Shown(news), ElementsAre("Story"));
  ClickItem(*FindEntry(news, "Story"));

  RunUntil([&] { return BrowserOfTab(1)->LocationURL() == server.Url("/title?t=story"); }, "the favorite");
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Window().WebBrowser1->LocationURL(), first_tab);
  EXPECT_FALSE(menu.get_mapped());
}

TEST_F(MainWindowTest, AddingAFavoriteFromTheMenuOffersThePageInFrontAndItsOwnTitle) {
  Start();
  TFavoritesMenu& favorites = *Window().FFavoritesMenu;
  Gtk::Menu& menu = Window().MnFavori.Submenu;
  // 添加到收藏夹 as a person chooses it; the dialog it opens, once ready for typing.
  const auto add = [&]() -> platform::AddFavoriteDialog* {
    if (!OpenToolBarMenu(*Window().ToolBarMenuButtons[0], menu)) return nullptr;
    ClickItem(*FindCommand(menu, "添加到收藏夹(_A)"));
    if (!RunUntil([&] { return favorites.AddDialog() && favorites.AddDialog()->get_visible(); }, "the dialog"))
      return nullptr;
    WaitUntilReady(*favorites.AddDialog(), "the add-favorite dialog");
    return favorites.AddDialog();
  };
  // Keys typed next go to the main window once the window manager has given it the focus back.
  const auto cancel = [&] {
    PressKey(GDK_KEY_Escape);
    RunUntil([&] { return !favorites.AddDialog() || !favorites.AddDialog()->get_visible(); }, "the dialog to go");
    WaitUntilReady(Window(), "the main window");
  };
  EXPECT_EQ(favorites.Webbrowser.get(), Window().WebBrowser1);

  ASSERT_TRUE(Window().OpenTab(server.Url("/title?t=Second"), "second"));
  TWebbrowser* second = BrowserOfTab(1);
  EXPECT_EQ(favorites.Webbrowser.get(), second);
  RunUntil([] { return CurrentPageTitle == "Second"; }, "the title to reach the favorites menu");
  platform::AddFavoriteDialog* dialog = add();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Url(), server.Url("/title?t=Second"));
  EXPECT_EQ(dialog->NameEntry().get_text(), "Second");
  cancel();

  // The first tab's own title is offered, not the last one any tab reported.
  Click(OnScreen(Window().PageControl, Window().TabRect(0).get_x() + 5, Window().TabRect(0).get_y() + 8));
  EXPECT_EQ(favorites.Webbrowser.get(), Window().WebBrowser1);
  Window().WebBrowser1TitleChange(*Window().WebBrowser1, "First");
  Window().WebBrowser1TitleChange(*second, "Second again");
  dialog = add();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->NameEntry().get_text(), "First");
  cancel();
  PressKey(GDK_KEY_Tab, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return favorites.Webbrowser.get() == second; }, "the menu to follow the next tab"));
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return favorites.Webbrowser.get() == Window().WebBrowser1; },
                       "the menu to follow the tab left in front"));
}

TEST_F(MainWindowTest, TodaysPagesShowInTheHistoryMenuAndAChosenOneLoadsHereAndRebuildsIt) {
  auto store = platform::HistoryStore::Default();
  store->DeleteAll();
  store->RecordVisit(server.Url("/title?t=A"), "A", std::chrono::system_clock::now());
  Start();
  // Only A, whatever home page the first tab went to.
  store->DeleteAll();
  store->RecordVisit(server.Url("/title?t=A"), "A", std::chrono::system_clock::now());

  Gtk::Menu& menu = Window().MnHistory.Submenu;
  Gtk::MenuButton& button = *Window().ToolBarMenuButtons[3];
  ASSERT_THAT(Shown(menu), ElementsAre("今天 >"));
  Gtk::Menu& today = PointAtFolder(button, menu, "今天");
  ASSERT_THAT(Shown(today), ElementsAre("127.0.0.1 >"));
  Gtk::Menu* site = PointAt(today, "127.0.0.1");
  ASSERT_TRUE(site);
  ASSERT_THAT(Shown(*site), ElementsAre("A"));
  CloseMenus(menu);

  // A page visited in this run shows the next time the menu opens.
  ASSERT_TRUE(Window().OpenTab(server.Url("/title?t=B"), "B"));
  RunUntil([&] { return TitleInHistory(*store, server.Url("/title?t=B")) == "B"; }, "the second page in the history");
  Gtk::Menu& today_now = PointAtFolder(button, menu, "今天");
  Gtk::Menu* site_now = PointAt(today_now, "127.0.0.1");
  ASSERT_TRUE(site_now);
  EXPECT_THAT(Shown(*site_now), ElementsAre("A", "B"));
  ClickItem(*FindEntry(*site_now, "A"));

  RunUntil([&] { return BrowserOfTab(1)->LocationURL() == server.Url("/title?t=A"); }, "the visit to load");
  EXPECT_EQ(Window().Tabs().Count(), 2);
  RunUntil([&] { return !Window().FHistoryMenu->RebuildPending(); }, "the rebuild");

  // Deleted history goes from the menu too (once the chosen visit is written).
  RunUntil([&] { return store->VisitCount() == 3; }, "the chosen visit in the history");
  ASSERT_TRUE(store->DeleteAll());
  ASSERT_TRUE(OpenToolBarMenu(button, menu));
  EXPECT_THAT(Shown(menu), ::testing::IsEmpty());
  CloseMenus(menu);
}

}  // namespace
}  // namespace velnor::testing
