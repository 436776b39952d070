// Captions, status bar, command state and new windows, from the browsers' events.
#include <algorithm>
#include <chrono>
#include <vector>

#include "main/browser_text.h"
#include "platform/base/gobject_ref.h"
#include "platform/process/product.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// The title handler is called directly, so the rules for captions are tested without loading a
// page.
TEST_F(MainWindowTest, TitlesGiveTheTabAndWindowCaptions) {
  Start();
  // A tab shows at most 11 characters, then three spaces: 10 and 11 characters stay whole, and 25
  // are cut to "0123456789A". The empty title comes last because the check after the loop reads
  // the caption it leaves.
  const struct {
    std::string title;
    std::string tab;
  } cases[] = {
      {"0123456789", "0123456789   "},
      {"0123456789A", "0123456789A   "},
      {"0123456789ABCDEFGHIJKLMNO", "0123456789A   "},
      {"", "   "},
  };
  TWebbrowser* browser = Window().WebBrowser1;
  for (const auto& c : cases) {
    Window().WebBrowser1TitleChange(*browser, c.title);
    EXPECT_EQ(TabCaption(0), c.tab) << c.title;
    // The window caption and FTitle keep the whole title; only the tab's is cut.
    EXPECT_EQ(Window().get_title(), c.title + " - Velnor浏览器2011 V1.1") << c.title;
    EXPECT_EQ(browser->FTitle, c.title);
  }
  EXPECT_EQ(Window().get_title().rfind(" - ", 0), 0u);  // an empty title begins with " - "
}

TEST_F(MainWindowTest, ARealPageTitleReachesTheSelectedTabTheCaptionAndTheAddressBox) {
  Start();
  // The title travels in a query, so it is percent-escaped, with FALSE asking for the non-ASCII
  // characters to be escaped as well.
  GCharPtr escaped(g_uri_escape_string("一个相当长的网页标题在这里", nullptr, FALSE));
  const std::string url = server.Url(std::string("/title?t=") + escaped.get());
  Window().OpenTab(url, "x");
  // The title has 13 characters and the tab keeps 11, so the cut counts characters, not UTF-8
  // bytes. The caption "x" given to OpenTab has been replaced.
  RunUntil([&] { return TabCaption(1) == "一个相当长的网页标题在   "; }, "the tab caption");
  EXPECT_EQ(Window().get_title(), "一个相当长的网页标题在这里 - Velnor浏览器2011 V1.1");
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), url);
}

TEST_F(MainWindowTest, ABackgroundTabsTitleRenamesOnlyItsOwnTab) {
  // A page that counts: its title changes every 20 ms.
  server.AddPage("/ticker",
                 "<title>0</title><script>let n = 0; setInterval(() => document.title = String(++n), 20);"
                 "</script>");
  Start();
  Window().OpenTab(server.Url("/ticker"), "ticker");
  TWebbrowser* ticker = BrowserOfTab(1);
  // Opening this tab puts the ticking one in the background.
  Window().OpenTab(server.Url("/title?t=front"), "front");
  RunUntil([&] { return TabCaption(2) == "front   "; }, "the front tab's title");
  const std::string window_caption = Window().get_title();
  // The person is typing an address.
  Gtk::Entry& box = *Window().CmbURL.get_entry();
  Click(box);
  TypeText("half typ");
  ASSERT_EQ(box.get_text(), "half typ");

  // Waiting for a title other than this one makes sure that at least one change arrives after the
  // typing, before the checks below.
  const std::string seen = ticker->FTitle;
  // Title and caption are compared within one call. Read at separate times they could differ, as
  // the title changes every 20 ms.
  RunUntil([&] { return ticker->FTitle != seen && TabCaption(1) == TabCaptionFromTitle(ticker->FTitle); },
           "the ticking tab's own caption to follow it");
  EXPECT_EQ(TabCaption(2), "front   ");
  EXPECT_EQ(Window().get_title(), window_caption);
  // The background tab's events must not write over an address that is half typed.
  EXPECT_EQ(box.get_text(), "half typ");
  EXPECT_EQ(CurrentPageTitle, "front");

  // Once the person clicks its tab, the window shows the ticking tab.
  ClickTab(1);
  // Switching tabs does replace the half-typed text, with the address of the tab now in front.
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/ticker"));
  RunUntil([&] { return Window().get_title() == FormatMainCaption(ticker->FTitle, "Velnor浏览器", 1.1f); },
           "the window caption to follow the tab in front");
}

TEST_F(MainWindowTest, TheAddressBoxShowsAPagesOwnNavigationOnlyOnceItCommits) {
  // The page sends itself to a site that answers slowly: meanwhile the box
  // keeps the address of what is shown.
  server.AddPage("/mover", "<title>mover</title><script>window.onmessage = () => location = '/slow?ms=1500';</script>");
  Start();
  Window().OpenTab(server.Url("/mover"), "mover");
  TWebbrowser* mover = BrowserOfTab(1);
  // The page moves only when told to, so its first load is not mixed up with the second. The comma
  // expression makes the script's value a plain string.
  Evaluate(mover, "postMessage('go', '*'), 'sent'");
  RunUntil([&] { return mover->Busy(); }, "the page's own navigation to start");
  // The new load is under way but the server holds its answer back for 1.5 s, so the old page is
  // still the one shown.
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/mover"));
  WaitIdle(mover, "the slow page");
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/slow?ms=1500"));

  // An address the user asks for shows at once; one that fails stays shown.
  const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/refused";
  // Nothing listens on the unused port, so this load is sure to fail. The box is checked right
  // after the call, before the main loop runs again, so the address cannot have come from a load
  // event.
  mover->Navigate(refused);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), refused);
  // Waits for the failure itself, so that the next check sees the box after the error and not
  // before it.
  RunUntil([&] { return mover->LocationURL() == refused && !mover->Busy(); }, "the failed load");
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), refused);
}

TEST_F(MainWindowTest, HoveringShowsTheRawLinkOrImageAndCompletionClearsTheStatus) {
  server.AddPage("/hover",
                 "<body style='margin:0'><a href='../raw link?a=1' style='display:block;width:400px;"
                 "height:100px'>link</a><img src='images/p.png' style='display:block;width:400px;height:100px'>"
                 "<p style='height:100px'>text</p></body>");
  Start();
  // The mouse-over handler goes on the document of the browser last opened,
  // closed to or switched to when a document completes: here the first tab's.
  Window().WebBrowser1->Navigate(server.Url("/hover"));
  WaitIdle(Window().WebBrowser1, "the hover page");
  // The handler is set up in answer to events, so the page being idle is not enough: hovering
  // waits until CurrentDocument is this page's document.
  RunUntil([&] { return CurrentDocument == Window().WebBrowser1->Document(); }, "the handler on the page");
  EXPECT_EQ(Window().StatusBar1.PanelText(), "");  // cleared when the page completed
  GtkWidget* view = GTK_WIDGET(Window().WebBrowser1->View());
  // The link fills the heights 0 to 100, the image 100 to 200, and the paragraph lies below, so
  // 50, 150 and 250 fall on one each. The text expected is the attribute as written, with its ".."
  // and its blank, not a resolved address.
  HoverUntil(
      OnScreen(view, 60, 50), OnScreen(view, 60, 250),
      [&] { return Window().StatusBar1.PanelText() == "../raw link?a=1"; }, "the raw href");
  HoverUntil(
      OnScreen(view, 60, 150), OnScreen(view, 60, 250),
      [&] { return Window().StatusBar1.PanelText() == "SRC : images/p.png"; }, "the raw src");
  MovePointer(OnScreen(view, 60, 250));
  // Nothing is expected to change, so there is no condition to wait for, only a time in which a
  // wrong change could show.
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(Window().StatusBar1.PanelText(), "SRC : images/p.png");  // other elements leave the text
}

TEST_F(MainWindowTest, ALinkToANewWindowOpensATabAfterTheActiveOneWithTheContent) {
  server.AddPage("/opener",
                 "<title>opener</title><body style='margin:0'><a target=_blank href='/title?t=popped' "
                 "style='display:block;width:400px;height:100px'>open</a></body>");
  Start();
  Window().OpenTab(server.Url("/title?t=before"), "before");
  Window().OpenTab(server.Url("/opener"), "opener");
  Window().OpenTab(server.Url("/title?t=after"), "after");
  // The tabs are now the home tab, "before", "opener" and "after", at 0 to 3. With the opener in
  // front, the new tab must come at 3 and push "after" to 4; a tab put at the end would also have
  // been 4.
  ClickTab(2);
  ASSERT_EQ(Window().PageControl.get_current_page(), 2);
  TWebbrowser* opener = BrowserOfTab(2);
  // A real click on the link, since a page may open a window only on a gesture of the user.
  Click(OnScreen(GTK_WIDGET(opener->View()), 60, 50));
  RunUntil([&] { return Window().Tabs().Count() == 5; }, "the new tab");
  EXPECT_EQ(Window().PageControl.get_current_page(), 3);
  TWebbrowser* popped = BrowserOfTab(3);
  // The tab can exist before its page has loaded, so the address and the end of the load are
  // waited for separately from the count.
  RunUntil([&] { return popped->LocationURL() == server.Url("/title?t=popped") && !popped->Busy(); },
           "the requested content in the new tab");
  EXPECT_EQ(Window().FActiveBrowser.get(), popped);
  RunUntil([&] { return TabCaption(3) == "popped   "; }, "the new tab's caption");
}

TEST_F(MainWindowTest, PagesThatOpenWindowsInALoopOrCloseThemselvesDoNotBreakTheBrowser) {
  // Without a user gesture nothing opens; with one, the window opens once per click.
  server.AddPage("/spam",
                 "<title>spam</title><body style='margin:0'><div id=d style='width:400px;height:100px'>x</div>"
                 "<script>for (let i = 0; i < 50; ++i) window.open('/title?t=spam' + i);"
                 "setInterval(() => window.open('/title?t=later'), 10);"
                 "document.getElementById('d').onclick = () => { for (let i = 0; i < 20; ++i) "
                 "window.open('/self-closer'); };</script></body>");
  server.AddPage("/self-closer", "<title>closer</title><script>window.close(); window.close();</script>");
  Start();
  Window().OpenTab(server.Url("/spam"), "spam");
  // Long enough for the loop of 50 calls and for many runs of the 10 ms timer. The two tabs
  // counted next are the home tab and this page.
  RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(Window().Tabs().Count(), 2);
  // The tabs close themselves while the test still holds them, so it keeps weak references, which
  // turn empty when a browser goes. Plain pointers would be left dangling.
  std::vector<WeakRef<BrowserControl>> opened;
  // Connected just before the click, so only windows opened from here on are recorded.
  BrowserOfTab(1)->OnNewWindow2.connect(
      [&](BrowserControl&, BrowserControl*& made, bool&) { opened.emplace_back(made); });
  Click(OnScreen(GTK_WIDGET(BrowserOfTab(1)->View()), 60, 50));
  // Each self-closing window closed its own tab and no other; the tab strip
  // and its rules still agree, and the browser goes on working.
  RunUntil(
      [&] {
        // none_of is true for an empty list, so without the first condition the wait could end
        // before the click had opened anything.
        return !opened.empty() && std::none_of(opened.begin(), opened.end(), [](auto& tab) { return bool(tab); });
      },
      "every self-closing tab to go");
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), server.Url("/spam"));
  // The tab rules and the notebook widget keep their own count and their own active index. Tabs
  // closing from within must leave the two in step.
  EXPECT_EQ(Window().Tabs().Count(), Window().PageControl.get_n_pages());
  EXPECT_EQ(Window().Tabs().ActiveIndex(), Window().PageControl.get_current_page());
  TTabSheet* fine = Window().OpenTab(server.Url("/title?t=still-fine"), "fine");
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->Browser()->LocationURL(), server.Url("/title?t=still-fine"));
}

TEST_F(MainWindowTest, DownloadCompleteResetsTheCurrentPagesBorderAndOverflow) {
  server.AddPage("/styled", "<title>s</title><body style='border-style: solid; overflow: hidden'>x</body>");
  Start();
  Window().OpenTab(server.Url("/styled"), "styled");
  TWebbrowser* browser = BrowserOfTab(1);
  // Reads the inline styles only, joined by a bar, so "|" means that both are empty.
  const auto styles = [&] {
    return Evaluate(browser, "document.body.style.borderStyle + '|' + document.body.style.overflow");
  };
  // The page sets both styles itself, so they turn empty only when the browser resets them after
  // the load.
  RunUntil([&] { return styles() == "|"; }, "the inline styles to be reset");

  // A load ending in another tab leaves the front page's styles alone.
  Evaluate(browser, "document.body.style.borderStyle = 'solid'; document.body.style.overflow = 'hidden'; 'set'");
  // The first tab lies behind the styled one, which was opened later. The styles are set again by
  // script before this load, so a reset caused by it would show.
  TWebbrowser* background = Window().WebBrowser1;
  background->Navigate(server.Url("/title?t=background"));
  // Waits for the title and the end of the load, so the background tab's events have come before
  // the styles are read.
  RunUntil([&] { return background->FTitle == "background" && !background->Busy(); }, "the background load");
  EXPECT_EQ(styles(), "solid|hidden");
}

}  // namespace
}  // namespace velnor::testing
