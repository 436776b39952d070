// Opening, switching and closing tabs in the main window.
#include <glibmm/main.h>

#include <chrono>
#include <string>
#include <vector>

#include "main/browser_text.h"
#include "platform/process/product.h"
#include "platform/registry/browser_settings.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/web_context.h"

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
  // With page 1 in front, the next page goes to 2 and the others move right.
  ClickTab(1);
  ASSERT_EQ(Window().PageControl.get_current_page(), 1);
  TTabSheet* third = Window().OpenTab(server.Url("/title?t=three"), "three");
  EXPECT_EQ(Window().Tabs().IndexOf(third), 2);
  EXPECT_EQ(Window().Tabs().IndexOf(second), 3);
  EXPECT_EQ(Window().PageControl.get_current_page(), 2);
  EXPECT_EQ(Window().PageControl.page_num(*third), 2);  // the notebook shows what the rules say
}

TEST_F(MainWindowTest, ClosingATabBringsThePreviousOneToTheFrontWithItsOwnState) {
  Start();
  Window().OpenTab(server.Url("/title?t=one"), "one");
  Window().OpenTab(server.Url("/title?t=two"), "two");
  TWebbrowser* two = BrowserOfTab(2);
  two->Navigate(server.Url("/title?t=two-b"));
  WaitIdle(two, "the second page of tab two");
  RunUntil([&] { return Window().btnBack.Tag == 0; }, "back to become possible in tab two");
  Window().CloseTab1Click(nullptr);
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Window().PageControl.get_n_pages(), 2);
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=one"));
  EXPECT_EQ(Window().FActiveBrowser.get(), BrowserOfTab(1));
  EXPECT_EQ(CurrentDocument, BrowserOfTab(1)->Document());
  // Tab one has nowhere to go back to: the closed tab's history is not shown for it.
  EXPECT_EQ(Window().btnBack.Tag, 1);
  EXPECT_EQ(Window().get_title(), "one - Velnor浏览器");
}

TEST_F(MainWindowTest, ClosingTheFirstTabKeepsItAndShowsABlankPage) {
  Start();
  Window().WebBrowser1->Navigate(server.Url("/title?t=first"));
  WaitIdle(Window().WebBrowser1, "the first page");
  Window().CloseTab1Click(nullptr);
  RunUntil([&] { return Window().WebBrowser1->LocationURL() == "about:blank"; }, "the blank page");
  EXPECT_EQ(Window().Tabs().Count(), 1);
}

TEST_F(MainWindowTest, ClickingATabRestoresItsButtonsAddressAndCaption) {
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

  ClickTab(1);
  EXPECT_EQ(Window().FActiveBrowser.get(), a);
  EXPECT_EQ(Window().btnBack.Tag, 0);
  EXPECT_EQ(Window().BtnForward.Tag, 1);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=A2"));
  EXPECT_EQ(Window().get_title(), "A2 - Velnor浏览器");

  ClickTab(2);
  EXPECT_EQ(Window().FActiveBrowser.get(), b);
  EXPECT_EQ(Window().btnBack.Tag, 1);
  EXPECT_EQ(Window().get_title(), "B - Velnor浏览器");
}

TEST_F(MainWindowTest, APageClosingItselfClosesOnlyItsOwnTab) {
  Start();
  // The page closes itself once told to: by then the user is on another tab.
  server.AddPage("/bye", "<title>bye</title><script>window.onmessage = () => window.close();</script>");
  Window().OpenTab(server.Url("/bye"), "bye");
  TWebbrowser* closing = BrowserOfTab(1);
  Window().OpenTab(server.Url("/title?t=front"), "front");
  TWebbrowser* front = BrowserOfTab(2);
  WeakRef<TWebbrowser> watched(closing);
  Evaluate(closing, "postMessage('go', '*'), 'sent'");
  RunUntil([&] { return !watched; }, "the closing page's tab to go");
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(BrowserOfTab(1), front);
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
  EXPECT_EQ(Window().CurrentBrowser(), front);
  EXPECT_EQ(TabCaption(1), "front   ");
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

TEST_F(MainWindowTest, ClickingAnotherTabWhileANewOneLoadsKeepsTheClickedTabInFront) {
  Start();
  Glib::signal_timeout().connect_once([&] { ClickTab(0); }, 100);
  TTabSheet* sheet = Window().OpenTab(server.Url("/slow?ms=600"), "slow");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Window().PageControl.get_current_page(), 0);
  // What acts on "the page" acts on the tab the user went to.
  EXPECT_EQ(Window().FActiveBrowser.get(), Window().WebBrowser1);
  EXPECT_EQ(Window().FFavoritesMenu->Webbrowser.get(), Window().WebBrowser1);
}

TEST_F(MainWindowTest, ANewTabIsTheOneActedOnWhileItLoads) {
  Start();
  Window().OpenTab(server.Url("/title?t=before"), "before");
  BrowserControl* active_during_load = nullptr;
  BrowserControl* favorites_during_load = nullptr;
  Glib::signal_timeout().connect_once(
      [&] {
        active_during_load = Window().FActiveBrowser.get();
        favorites_during_load = Window().FFavoritesMenu->Webbrowser.get();
      },
      100);
  TTabSheet* sheet = Window().OpenTab(server.Url("/slow?ms=600"), "slow");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(active_during_load, sheet->Browser());
  EXPECT_EQ(favorites_during_load, sheet->Browser());
}

TEST_F(MainWindowTest, AddressesOpenedTogetherLoadSideBySideInOrderWithTheLastInFront) {
  Start();
  // The first page's server holds its answer far longer than the test runs.
  const std::string held = server.Url("/slow?ms=120000&t=held");
  const std::string two = server.Url("/title?t=two");
  // Another site (localhost, not 127.0.0.1): it runs in a process of its own.
  const std::string three = "http://localhost:" + std::to_string(server.Port()) + "/title?t=three";
  Window().OpenTabs({held, two, three});

  ASSERT_EQ(Window().Tabs().Count(), 4);
  EXPECT_EQ(TabCaption(1), held);
  EXPECT_EQ(TabCaption(2), two);
  EXPECT_EQ(TabCaption(3), three);
  EXPECT_EQ(Window().PageControl.get_current_page(), 3);
  EXPECT_EQ(Window().FActiveBrowser.get(), BrowserOfTab(3));

  // The later tabs complete while the first one still waits for its answer.
  RunUntil(
      [&] {
        return TabCaption(2) == TabCaptionFromTitle("two") && TabCaption(3) == TabCaptionFromTitle("three") &&
               !BrowserOfTab(2)->Busy() && !BrowserOfTab(3)->Busy();
      },
      "the second and third tabs to complete");
  EXPECT_TRUE(BrowserOfTab(1)->Busy());
  EXPECT_EQ(Evaluate(BrowserOfTab(2), "document.title"), "two");
  EXPECT_EQ(Evaluate(BrowserOfTab(3), "document.title"), "three");
  // Only the tab in front speaks for the window.
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), three);
  EXPECT_EQ(Window().get_title(), "three - Velnor浏览器2011 V1.1");

  // The home tab, whose process the first tab shares, still goes anywhere.
  Window().WebBrowser1->Navigate(server.Url("/title?t=home-again"));
  EXPECT_TRUE(WaitIdle(Window().WebBrowser1, "the home tab's next page"));
  EXPECT_EQ(Evaluate(Window().WebBrowser1, "document.title"), "home-again");
}

TEST_F(MainWindowTest, TabsOfOneSiteOpenedTogetherInNewProcessesAllComplete) {
  // New web processes of one site starting together: the engine has been
  // seen to lose one as it starts, leaving its tabs blank and idle without a
  // word. Every tab still completes its own page.
  std::string heavy = "<p>";
  for (int i = 0; i < 20000; ++i) heavy += "word " + std::to_string(i) + (i % 200 == 199 ? "</p><p>" : " ");
  server.AddPage("/heavy", "<!DOCTYPE html><title>heavy</title>" + heavy + "</p>");
  Start(/*tabs_follow=*/true);
  Window().SetProcessesPerSite(3);
  constexpr int kTabs = 9;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> titles, addresses;
    for (int i = 0; i < kTabs; ++i) {
      titles.push_back("r" + std::to_string(round) + "-" + std::to_string(i));
      addresses.push_back(server.Url("/heavy?t=" + titles.back()));
    }
    Window().OpenTabs(addresses);
    ASSERT_EQ(Window().Tabs().Count(), kTabs + 1);
    RunUntil(
        [&] {
          for (int i = 1; i <= kTabs; ++i)
            if (BrowserOfTab(i)->Busy() || TabCaption(i) != TabCaptionFromTitle("heavy")) return false;
          return true;
        },
        "every tab of round " + std::to_string(round) + " to complete its page");
    for (int i = 1; i <= kTabs; ++i) EXPECT_EQ(Evaluate(BrowserOfTab(i), "location.search"), "?t=" + titles[i - 1]);
    while (Window().Tabs().Count() > 1) Window().CloseTab(*Window().SheetOfTab(1));
  }
}

TEST_F(MainWindowTest, ABlankHomePageBehindAddressesGivenAtStartLoadsOnlyOnceShown) {
  Start(/*tabs_follow=*/true);
  Window().OpenTabs({server.Url("/title?t=one")});
  RunUntil([&] { return TabCaption(1) == TabCaptionFromTitle("one") && !BrowserOfTab(1)->Busy(); },
           "the address given at start");
  EXPECT_FALSE(Window().WebBrowser1->HasView()) << "no page yet, and no web process for it";
  EXPECT_EQ(Window().TabSheet1->Label()->get_accessible()->get_name(), "新标签页") << "named before it is shown";
  ClickTab(0);  // the person goes to the home tab
  EXPECT_TRUE(WaitIdle(Window().WebBrowser1, "the home page once its tab is shown"));
  EXPECT_EQ(Window().WebBrowser1->LocationURL(), kNewTabAddress);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), "");

  // A home page that is set loads at once, as ever.
  Close();
  SetRegistryString(browser_settings::kMainKey, "Start Page", server.Url("/title?t=home"));
  Start(/*tabs_follow=*/true);
  EXPECT_TRUE(Window().WebBrowser1->HasView());
  EXPECT_TRUE(WaitIdle(Window().WebBrowser1, "the home page that is set"));
  EXPECT_EQ(Evaluate(Window().WebBrowser1, "document.title"), "home");
}

// With one address given at start (or none, and a home page set), that page
// starts loading with the first web process, before the window is made. Its
// tab takes that load over and sees all of it; the page is asked for once. A
// page no tab takes over is never loaded: what it would ask, nobody would
// answer.
TEST_F(MainWindowTest, ThePageStartedWithTheFirstWebProcessLoadsOnceInItsTab) {
  // Held back a little, so that a second request for it would reach the server.
  server.AddPage("/first", "<title>first</title><p>first", "text/html; charset=utf-8", 300);
  server.AddPage("/second", "<title>second</title><p>second");
  const std::string first = server.Url("/first");
  WebKitWebView* early = StartFirstWebProcess(BrowserControl::UriToLoad(first));
  ASSERT_NE(early, nullptr);
  Start(/*tabs_follow=*/true);
  Window().OpenTabs({first});
  ASSERT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(BrowserOfTab(1)->View(), early);
  EXPECT_TRUE(WaitIdle(BrowserOfTab(1), "the page started early"));
  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle("first"));
  EXPECT_EQ(Window().get_title(), "first - Velnor浏览器2011 V1.1");
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), first);
  EXPECT_EQ(Evaluate(BrowserOfTab(1), "document.title"), "first");
  // The tab goes on like any other.
  BrowserOfTab(1)->Navigate(server.Url("/title?t=next"));
  EXPECT_TRUE(WaitIdle(BrowserOfTab(1), "the next page"));
  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle("next"));
  EXPECT_EQ(server.Hits("/first"), 1);
  Close();

  // The loop runs before the tab opens (the home tab loads first): the
  // early page is given up, and its tab loads it by itself, once.
  const std::string second = server.Url("/second");
  early = StartFirstWebProcess(BrowserControl::UriToLoad(second));
  ASSERT_NE(early, nullptr);
  // Held, so that no later view can have its address.
  const auto held = GObjectRef<WebKitWebView>::Adopt(WEBKIT_WEB_VIEW(g_object_ref(early)));
  Start();
  Window().OpenTabs({second});
  EXPECT_NE(BrowserOfTab(1)->View(), early);
  EXPECT_TRUE(WaitIdle(BrowserOfTab(1), "the page given up early"));
  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle("second"));
  // Time for a page the early view loaded after all to be asked for.
  BrowserOfTab(1)->Navigate(server.Url("/title?t=after"));
  EXPECT_TRUE(WaitIdle(BrowserOfTab(1), "a page after it"));
  EXPECT_EQ(server.Hits("/second"), 1);
  Close();

  // The home page, when no address is given, is taken over the same way.
  server.AddPage("/home", "<title>home</title><p>home");
  SetRegistryString(browser_settings::kMainKey, "Start Page", server.Url("/home"));
  early = StartFirstWebProcess(BrowserControl::UriToLoad(BrowserControl::HomeAddress()));
  ASSERT_NE(early, nullptr);
  Start();
  EXPECT_EQ(Window().WebBrowser1->View(), early);
  EXPECT_EQ(TabCaption(0), TabCaptionFromTitle("home"));
  EXPECT_EQ(server.Hits("/home"), 1);
}

}  // namespace
}  // namespace velnor::testing
