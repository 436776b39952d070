// The address box, the navigation buttons, and pages chosen from the menus.
#include <glibmm/main.h>

#include <chrono>

#include "main/browser_text.h"
#include "platform/registry/browser_settings.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// The window with a page in its first tab: typed addresses open tabs of their own.
class AddressTest : public MainWindowTest {
 protected:
  void StartWithAPage() {
    Start();
    Window().WebBrowser1->Navigate(server.Url("/title?t=here"));
    WaitIdle(Window().WebBrowser1, "the first tab's page");
  }
  Gtk::Entry& Box() { return *Window().CmbURL.get_entry(); }
  // Clicks into the box, which selects what it holds, and types over it.
  void Type(const std::string& text) {
    Click(Box());
    PressKey(GDK_KEY_a, GDK_CONTROL_MASK);
    if (text.empty()) {
      PressKey(GDK_KEY_Delete);
    } else {
      TypeText(text);
    }
  }
};

TEST_F(AddressTest, ClickingGoWithAnEmptyBoxDoesNothing) {
  StartWithAPage();
  Type("");
  Click(Window().btnGo);
  EXPECT_EQ(Window().Tabs().Count(), 1);
  EXPECT_EQ(Window().WebBrowser1->LocationURL(), server.Url("/title?t=here"));
}

TEST_F(AddressTest, ABareHostOpensANewPageCaptionedWithTheWebPrefixAndJoinsTheDropDown) {
  StartWithAPage();
  // Host and port, no scheme: the box gets "http://" in front.
  const std::string typed = "127.0.0.1:" + std::to_string(server.Port()) + "/slow?ms=400&t=bare";
  std::string caption_during_load;
  Type(typed);
  // The tab is captioned while its page loads; Go returns once it is complete.
  Glib::signal_timeout().connect_once([&] { caption_during_load = TabCaption(1); }, 150);
  Click(Window().btnGo);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2 && !BrowserOfTab(1)->Busy(); }, "the page"));
  EXPECT_EQ(caption_during_load, "http://" + typed);
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), "http://" + typed);
  EXPECT_EQ(Box().get_text(), "http://" + typed);
  // The address is in the box's drop-down list, newest first.
  Click(CentreOf(AddressDropDownButton()));
  ASSERT_TRUE(RunUntil([&] { return Window().CmbURL.property_popup_shown().get_value(); }, "the drop-down"));
  auto model = Window().CmbURL.get_model();
  ASSERT_FALSE(model->children().empty());
  Glib::ustring first;
  model->children().begin()->get_value(0, first);
  EXPECT_EQ(first, "http://" + typed);
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(RunUntil([&] { return !Window().CmbURL.property_popup_shown().get_value(); }, "the list to close"));
}

TEST_F(AddressTest, AnAddressWithASchemeInAnyCaseOpensUnchanged) {
  StartWithAPage();
  Type("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/title?t=caps");
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the tab"));
  EXPECT_TRUE(RunUntil([&] { return server.Hits("/title") == 2; }, "the page asked for once"));
}

TEST_F(AddressTest, TypedWordsAreSearchedAboutPagesOpenAsTypedAndScriptsAreRefused) {
  StartWithAPage();
  Type("北京 天气");
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the search's tab"));
  const std::string search = "https://www.baidu.com/s?wd=%E5%8C%97%E4%BA%AC%20%E5%A4%A9%E6%B0%94";
  EXPECT_EQ(BrowserOfTab(1)->DisplayAddress(), search);

  Type("about:blank");
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the blank page's tab"));
  EXPECT_TRUE(RunUntil([&] { return BrowserOfTab(2)->LocationURL() == "about:blank"; }, "the blank page"));

  Type(" javascript:document.title='x'");
  PressKey(GDK_KEY_Return);
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Window().StatusBar1.PanelText(), "不能从地址栏运行脚本。");
}

TEST_F(AddressTest, FocusGoesIntoAnOpenedPageOnlyIfThePersonHasNotMovedOn) {
  StartWithAPage();
  // The person clicks into the highlight box while the page loads.
  Type(server.Url("/slow?ms=500"));
  Glib::signal_timeout().connect_once([&] { Click(Window().edSearchAndHighlight); }, 100);
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2 && !BrowserOfTab(1)->Busy(); }, "the slow page"));
  EXPECT_TRUE(Window().edSearchAndHighlight.is_focus());

  // Without moving on, the keyboard goes into the page.
  Type(server.Url("/title?t=focus"));
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the next page"));
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_is_focus(GTK_WIDGET(BrowserOfTab(2)->View())); },
                       "the page to have the keyboard"));

  // Typing the next address into the box while the page loads: the box
  // keeps the keyboard and what was typed.
  Type(server.Url("/slow?ms=500&t=again"));
  const std::string next = server.Url("/title?t=next");
  Glib::signal_timeout().connect_once([&] { Type(next); }, 100);
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 4 && !BrowserOfTab(3)->Busy(); }, "the slow page"));
  EXPECT_TRUE(Box().is_focus());
  EXPECT_EQ(Box().get_text(), next);
}

TEST_F(MainWindowTest, TypedAddressesAreRememberedNewestFirstOnceEachAtMostTwentyFive) {
  // Thirty addresses, site0 to site29, of which the newest 25 stay: site29 down to site5.
  for (int i = 0; i < 30; ++i) browser_settings::RecordTypedUrl("http://site" + std::to_string(i) + ".example/");
  // site5 is the oldest one left. Recording it again moves it to the front instead of adding it,
  // so the list becomes site5, site29, site28 down to site6, still 25 long.
  browser_settings::RecordTypedUrl("http://site5.example/");
  std::vector<std::string> list;
  LoadTypedUrls([&](const std::string& address) { list.push_back(address); });
  // Stops the test on a wrong size, as the lines below index into the list.
  ASSERT_EQ(list.size(), 25u);
  EXPECT_EQ(list[0], "http://site5.example/");
  EXPECT_EQ(list[1], "http://site29.example/");
  EXPECT_EQ(std::count(list.begin(), list.end(), "http://site5.example/"), 1);
  // The newest address is stored under the lowest number, so reading the values in order gives the
  // newest first.
  EXPECT_EQ(RegistryString(browser_settings::kTypedUrlsKey, "url1"), "http://site5.example/");
}

TEST_F(MainWindowTest, BackAndForwardFollowTheCurrentPageAndTheirTags) {
  Start();
  TWebbrowser* first = Window().WebBrowser1;
  EXPECT_EQ(Window().btnBack.Tag, 1);
  EXPECT_EQ(Window().btnBack.CaptionColor(), "#808080");
  // Grey from the start, not only once a page has loaded.
  EXPECT_EQ(Window().btnBack.ShownCaption(), "<span foreground=\"#808080\">后退</span>");
  first->Navigate(server.Url("/title?t=p1"));
  WaitIdle(first, "page 1");
  first->Navigate(server.Url("/title?t=p2"));
  WaitIdle(first, "page 2");
  RunUntil([&] { return Window().btnBack.Tag == 0; }, "back to become possible");
  EXPECT_EQ(Window().btnBack.CaptionColor(), "#000000");
  EXPECT_EQ(Window().btnBack.ShownCaption(), "<span foreground=\"#000000\">后退</span>");
  Click(Window().btnBack);
  RunUntil([&] { return first->LocationURL() == server.Url("/title?t=p1") && !first->Busy(); }, "going back");
  RunUntil([&] { return Window().BtnForward.Tag == 0; }, "forward to become possible");
  Click(Window().BtnForward);
  RunUntil([&] { return first->LocationURL() == server.Url("/title?t=p2") && !first->Busy(); }, "going forward");
  // A button whose tag says "ignore" ignores clicks: the back button then
  // still goes back, as the one thing that happens.
  RunUntil([&] { return Window().BtnForward.Tag == 1; }, "forward to be impossible again");
  Click(Window().BtnForward);
  Click(Window().btnBack);
  EXPECT_TRUE(
      RunUntil([&] { return first->LocationURL() == server.Url("/title?t=p1") && !first->Busy(); }, "back once more"));
}

TEST_F(MainWindowTest, TheStopButtonIgnoresClicksAfterADownloadUntilRefresh) {
  Start();
  EXPECT_EQ(Window().BtnStopNav.Tag, 1);  // the home page has completed
  Window().WebBrowser1->Navigate(server.Url("/slow?ms=400"));
  WaitIdle(Window().WebBrowser1, "a page that takes a while to come");
  Click(Window().BtnRefresh);
  EXPECT_EQ(Window().BtnStopNav.Tag, 0);
  WaitIdle(Window().WebBrowser1, "the refreshed page");
  RunUntil([&] { return Window().BtnStopNav.Tag == 1; }, "the stop button to stop acting");
  // The first tab's navigations make it act again.
  Window().WebBrowser1->Navigate(server.Url("/slow?ms=300"));
  RunUntil([&] { return Window().BtnStopNav.Tag == 0; }, "before-navigate on the first tab");
}

TEST_F(MainWindowTest, StopActsOnTheSlowLoadOfTheTabInFront) {
  Start();
  Window().OpenTab(server.Url("/title?t=second"), "second");
  TWebbrowser* second = BrowserOfTab(1);
  second->Navigate(server.Url("/slow?ms=30000"));
  RunUntil([&] { return second->Busy() && Window().BtnStopNav.Tag == 0; }, "the slow load to start");
  Click(Window().BtnStopNav);
  RunUntil([&] { return !second->Busy(); }, "the load to stop", std::chrono::seconds(10));
  EXPECT_EQ(second->LocationURL(), server.Url("/title?t=second"));
  EXPECT_EQ(Window().BtnStopNav.Tag, 1);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=second"));
}

TEST_F(MainWindowTest, ANewTabWhoseTypedAddressIsStoppedBeforeItsPageComesIsNamedForWhatItShows) {
  Start();
  PressKey(GDK_KEY_t, GDK_CONTROL_MASK);
  ASSERT_EQ(Window().Tabs().Count(), 2);
  TWebbrowser* fresh = Window().CurrentBrowser();
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == kNewTabTitle && !fresh->Busy(); }, "the new-tab page"));
  TypeText(server.Url("/slow?ms=600000"));
  PressKey(GDK_KEY_Return);
  RunUntil([&] { return fresh->Busy() && Window().BtnStopNav.Tag == 0; }, "the slow load to start");
  EXPECT_EQ(Window().Tabs().Count(), 2);  // the new tab took the address
  Click(Window().BtnStopNav);
  RunUntil([&] { return !fresh->Busy(); }, "the load to stop", std::chrono::seconds(10));
  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle(std::string(kNewTabTitle)));
}

TEST_F(MainWindowTest, EscapeInTheBoxOrThePageAndTheStopButtonStopAPageWhoseServerHasNotAnswered) {
  enum class Way { kEscapeInTheBox, kEscapeInThePage, kStopButton };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::kEscapeInTheBox, "escape-in-box"},
              {Way::kEscapeInThePage, "escape-in-page"},
              {Way::kStopButton, "stop-button"}};
  Start();
  // The first tab holds a page: each typed address opens a tab of its own.
  Window().WebBrowser1->Navigate(server.Url("/title?t=here"));
  WaitIdle(Window().WebBrowser1, "the first tab's page");
  for (const auto& [way, name] : ways) {
    SCOPED_TRACE(name);
    // The server holds its answer longer than any test runs.
    const std::string address = server.Url(std::string("/slow?ms=600000&t=") + name);
    const int hits_before = server.Hits("/slow");
    PressKey(GDK_KEY_l, GDK_CONTROL_MASK);
    TypeText(address);
    // The typed address opens in a new tab, and Enter is done only once that
    // tab's load is: the person stops it meanwhile, once the server has the
    // request.
    auto stop = Glib::signal_timeout().connect(
        [&, way = way] {
          if (server.Hits("/slow") == hits_before) return true;
          TWebbrowser* loading = Window().CurrentBrowser();
          if (way == Way::kEscapeInThePage) {
            Click(*loading);
            EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(loading->View())));
          }
          if (way == Way::kStopButton) {
            Click(Window().BtnStopNav);
          } else {
            PressKey(GDK_KEY_Escape);
          }
          return false;
        },
        20);
    // A stop that does nothing would hold Enter for ever; the tab goes then.
    auto give_up = Glib::signal_timeout().connect(
        [&] {
          ADD_FAILURE() << "the load went on after the stop";
          if (TTabSheet* front = Window().Tabs().Active()) Window().CloseTab(*front);
          return false;
        },
        30000);
    PressKey(GDK_KEY_Return);
    stop.disconnect();
    give_up.disconnect();
    TWebbrowser* stopped = Window().CurrentBrowser();
    ASSERT_NE(stopped, Window().WebBrowser1);
    EXPECT_FALSE(stopped->Busy());
    EXPECT_EQ(Window().BtnStopNav.Tag, 1);
    // Nothing was shown: the box and the tab keep the address asked for.
    EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), address);
    EXPECT_EQ(TabCaption(Window().Tabs().ActiveIndex()), address);
  }
  EXPECT_EQ(Window().Tabs().Count(), 4);
}

TEST_F(MainWindowTest, HomeAndMenuChosenPagesLoadIntoTheCurrentTab) {
  Start();
  Window().OpenTab(server.Url("/title?t=tab"), "tab");
  TWebbrowser* current = BrowserOfTab(1);
  const auto shows = [&](const std::string& title) {
    return current->FTitle == title && !current->Busy() && current->LocationURL() == server.Url("/title?t=" + title);
  };
  Window().HistoryUrlSelected(nullptr, server.Url("/title?t=history"));
  RunUntil([&] { return shows("history"); }, "the history page");
  Window().FavoriteUrlSelected(nullptr, server.Url("/title?t=favorite"));
  RunUntil([&] { return shows("favorite"); }, "the favorite page");
  EXPECT_EQ(Window().Tabs().Count(), 2);
  browser_settings::WriteStartPage(server.Url("/title?t=home"));
  Click(Window().BtnHome);
  RunUntil([&] { return shows("home"); }, "the home page");
  EXPECT_EQ(Window().Tabs().Count(), 2);

  // An entry that leads nowhere says so and leaves the page as it is.
  Window().FavoriteUrlSelected(nullptr, "");
  ASSERT_NE(Window().MessageBox(), nullptr);
  EXPECT_TRUE(Window().MessageBox()->get_visible());
  EXPECT_EQ(current->LocationURL(), server.Url("/title?t=home"));
  EXPECT_FALSE(current->Busy());
}

}  // namespace
}  // namespace velnor::testing
