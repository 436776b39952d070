// Opening, switching and closing tabs in the main window.
#include <glibmm/main.h>

#include <chrono>

#include "platform/product.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

TEST_F(MainWindowTest, ANewTabGoesAfterTheActiveOneAndBecomesActive) {
  Start();
  TTabSheet* first = Window().OpenTab(server.Url("/title?t=one"), "one");
  TTabSheet* second = Window().OpenTab(server.Url("/title?t=two"), "two");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Window().Tabs().IndexOf(second), 2);
  EXPECT_EQ(Window().PageControl.get_current_page(), 2);
  EXPECT_EQ(Window().FActiveBrowser.get(), second->Browser());
  // With page 1 active, the next page goes to 2 and the others move right.
  Window().PageControl.set_current_page(1);
  TTabSheet* third = Window().OpenTab(server.Url("/title?t=three"), "three");
  EXPECT_EQ(Window().Tabs().IndexOf(third), 2);
  EXPECT_EQ(Window().Tabs().IndexOf(second), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 2);
  EXPECT_EQ(Window().PageControl.page_num(*third), 2);  // the notebook shows what the rules say
}

TEST_F(MainWindowTest, ClosingATabActivatesThePreviousOneAndShowsItsAddress) {
  Start();
  Window().OpenTab(server.Url("/title?t=one"), "one");
  Window().OpenTab(server.Url("/title?t=two"), "two");
  Window().SetBackEnabled(true);
  Window().CloseTab1Click(nullptr);
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Window().PageControl.get_n_pages(), 2);
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=one"));
  EXPECT_EQ(Window().FActiveBrowser.get(), BrowserOfTab(1));
  EXPECT_EQ(CurrentDocument, BrowserOfTab(1)->Document());
  EXPECT_EQ(Window().btnBack.Tag, 0);  // the buttons keep their look until the next event
}

TEST_F(MainWindowTest, ClosingTheFirstTabKeepsItAndShowsABlankPage) {
  Start();
  Window().WebBrowser1->Navigate(server.Url("/title?t=first"));
  WaitIdle(Window().WebBrowser1, "the first page");
  Window().CloseTab1Click(nullptr);
  RunUntil([&] { return Window().WebBrowser1->LocationURL() == "about:blank"; }, "the blank page");
  EXPECT_EQ(Window().Tabs().Count(), 1);
}

TEST_F(MainWindowTest, SwitchingTabsRestoresEachTabsStateAndCaption) {
  Start();
  Window().OpenTab(server.Url("/title?t=A"), "A");
  TWebbrowser* a = BrowserOfTab(1);
  a->Navigate(server.Url("/title?t=A2"));
  WaitIdle(a, "the second page of tab A");
  RunUntil([&] { return a->FCanGoBack && a->FTitle == "A2"; }, "tab A's history and title");
  Window().OpenTab(server.Url("/title?t=B"), "B");
  TWebbrowser* b = BrowserOfTab(2);
  RunUntil([&] { return b->FTitle == "B"; }, "tab B's title");
  EXPECT_EQ(Window().btnBack.Tag, 1);

  Window().PageControl.set_current_page(1);  // as the user does
  EXPECT_EQ(Window().FActiveBrowser.get(), a);
  EXPECT_EQ(Window().btnBack.Tag, 0);
  EXPECT_EQ(Window().BtnForward.Tag, 1);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=A2"));
  EXPECT_EQ(Window().get_title(), "A2 - Velnor浏览器");

  Window().PageControl.set_current_page(2);
  EXPECT_EQ(Window().btnBack.Tag, 1);
  EXPECT_EQ(Window().get_title(), "B - Velnor浏览器");
}

TEST_F(MainWindowTest, AScriptClosingItsWindowClosesTheActiveTab) {
  Start();
  server.AddPage("/bye", "<title>bye</title><script>setTimeout(() => window.close(), 100)</script>");
  Window().OpenTab(server.Url("/title?t=keep"), "keep");
  Window().OpenTab(server.Url("/bye"), "bye");
  RunUntil([&] { return Window().Tabs().Count() == 2; }, "the closing page's tab to go");
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
  RunFor(std::chrono::milliseconds(300));  // the engine finishes with the closed view
  EXPECT_EQ(Window().Tabs().Count(), 2);
}

TEST_F(MainWindowTest, ClosingATabDuringItsOwnLoadLeavesNothingDangling) {
  Start();
  // A hundred times: open a slow page and close it while it loads.
  for (int round = 0; round < 100; ++round) {
    auto closer = Glib::signal_timeout().connect(
        [&] {
          Window().CloseTab1Click(nullptr);
          return false;
        },
        40);
    TTabSheet* sheet = Window().OpenTab(server.Url("/slow?ms=3000"), "slow");
    closer.disconnect();
    ASSERT_EQ(sheet, nullptr) << "round " << round;
    ASSERT_EQ(Window().Tabs().Count(), 1) << "round " << round;
    ASSERT_EQ(Window().PageControl.get_n_pages(), 1) << "round " << round;
    // The closed browser is not the active one; the first tab's is.
    ASSERT_EQ(Window().FActiveBrowser.get(), Window().WebBrowser1) << "round " << round;
  }
  TTabSheet* last = Window().OpenTab(server.Url("/title?t=after"), "after");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Window().FActiveBrowser.get(), last->Browser());
}

TEST_F(MainWindowTest, ASwitchDuringTheWaitIsRespected) {
  Start();
  Glib::signal_timeout().connect_once([&] { Window().PageControl.set_current_page(0); }, 100);
  TTabSheet* sheet = Window().OpenTab(server.Url("/slow?ms=600"), "slow");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Window().PageControl.get_current_page(), 0);
  EXPECT_EQ(Window().FActiveBrowser.get(), sheet->Browser());  // the opened browser, as the rules say
}

// --- the drawn tab strip and presses on it ---

class TabStripTest : public MainWindowTest {
 protected:
  void OpenThree() {
    Start();
    Window().OpenTab(server.Url("/title?t=one"), "one");
    Window().OpenTab(server.Url("/title?t=two"), "two");
    Window().OpenTab(server.Url("/title?t=three"), "three");
    RunUntil([&] { return Window().TabRect(3).get_width() > 20; }, "the tabs to be laid out");
  }
  void PressOnStrip(int x, int y, unsigned button = 1) {
    Click(GTK_WIDGET(Window().PageControl.gobj()), x, y, button);
    RunFor(std::chrono::milliseconds(50));
  }
};

TEST_F(TabStripTest, EveryTabTellsAssistiveTechnologyItsCaption) {
  OpenThree();
  for (int i = 0; i < Window().Tabs().Count(); ++i) {
    auto* label = Window().SheetOfTab(i)->Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_accessible()->get_name(), Window().SheetOfTab(i)->Caption());
  }
}

TEST_F(TabStripTest, APressInTheCloseZoneOfATabClosesIt) {
  OpenThree();
  const Gdk::Rectangle tab = Window().TabRect(1);
  // A press in tab 1's close zone selects it first, then closes it.
  PressOnStrip(tab.get_x() + tab.get_width() - 10, tab.get_y() + tab.get_height() / 2);
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 0);
  // A press on the caption part only selects.
  const Gdk::Rectangle other = Window().TabRect(2);
  PressOnStrip(other.get_x() + 5, other.get_y() + other.get_height() / 2);
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 2);
}

TEST_F(TabStripTest, ARightPressOnEmptyStripSpaceRightOfTheSelectedTabClosesIt) {
  OpenThree();
  const Gdk::Rectangle last = Window().TabRect(3);
  Window().PageControl.set_current_page(1);
  // Empty strip space lies right of every tab, so right of the selected tab's close zone.
  PressOnStrip(last.get_x() + last.get_width() + 40, last.get_y() + last.get_height() / 2, 3);
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 0);
  Window().PmApp.popdown();
}

TEST_F(TabStripTest, ADoubleClickClosesTheActiveTab) {
  OpenThree();
  const Gdk::Rectangle tab = Window().TabRect(3);
  DoubleClick(GTK_WIDGET(Window().PageControl.gobj()), tab.get_x() + 5, tab.get_y() + tab.get_height() / 2);
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 2);
}

TEST_F(TabStripTest, ADoubleClickStartingInACloseZoneClosesTwoTabs) {
  OpenThree();
  const Gdk::Rectangle tab = Window().TabRect(3);
  DoubleClick(GTK_WIDGET(Window().PageControl.gobj()), tab.get_x() + tab.get_width() - 8,
              tab.get_y() + tab.get_height() / 2);
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
}

}  // namespace
}  // namespace velnor::testing
