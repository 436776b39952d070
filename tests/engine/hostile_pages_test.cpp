// Pages that try to swamp or fool the browser: each stays in its own tab,
// the browser keeps answering and the other tabs are untouched.
#include <gtest/gtest.h>

#include "main/browser_text.h"
#include "platform/profile/history_store.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webprocess/page_channel.h"

namespace velnor::testing {
namespace {

// A page whose whole top is one button running `on_click`.
std::string PageWithButton(const std::string& title, const std::string& on_click, const std::string& script = "") {
  // on_click lands inside a double-quoted attribute, so it must not contain double quotes itself.
  // With no margin and a size of 300 by 80 pixels, the button lies under the point (50, 40) that
  // the tests click.
  return "<title>" + title +
         "</title><body style='margin:0'><button id=b style='display:block;width:300px;"
         "height:80px' onclick=\"" +
         on_click + "\">go</button><script>" + script + "</script>";
}

// Tests register their pages, call Start, open the bystander and then the hostile page, and end
// with the check on the bystander. The order fixes the tab numbers: 0 is the tab the window starts
// with, 1 the bystander and 2 the hostile page.
class HostilePagesTest : public MainWindowTest {
 protected:
  // Opens a quiet page in a tab of its own, the bystander every test checks.
  void OpenBystander() {
    bystander_ = Window().OpenTab(server.Url("/title?t=bystander"), "")->Browser();
    WaitIdle(bystander_, "the bystander");
    // Read from tab 1, so the bystander has to be the first tab opened after Start.
    bystander_caption_ = TabCaption(1);
  }

  // The bystander kept its page, and the browser still loads pages in it.
  void ExpectBystanderUntouchedAndBrowserAnswers() {
    // Compares the pointers before anything is called through bystander_, which would dangle if a
    // hostile page had closed that tab.
    ASSERT_EQ(BrowserOfTab(1), bystander_);
    EXPECT_EQ(TabCaption(1), bystander_caption_);
    EXPECT_EQ(bystander_->LocationURL(), server.Url("/title?t=bystander"));
    EXPECT_EQ(Evaluate(bystander_, "document.title"), "bystander");
    ClickTab(1);
    EXPECT_EQ(Window().CurrentBrowser(), bystander_);
    EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=bystander"));
    // This takes the bystander to another address and adds a request for /title. The helper
    // therefore comes last in a test, after checks on the number of requests, and cannot be called
    // twice.
    bystander_->Navigate(server.Url("/title?t=answers"));
    ASSERT_TRUE(WaitIdle(bystander_, "a command after the hostile page"));
    EXPECT_EQ(Evaluate(bystander_, "document.title"), "answers");
  }

  // Returns the browser without checking that there is a tab, so it suits pages that stay open.
  // The page that closes itself while loading is opened directly instead.
  TWebbrowser* OpenHostile(const std::string& path) {
    TWebbrowser* tab = Window().OpenTab(server.Url(path), "")->Browser();
    WaitIdle(tab, "the page " + path);
    return tab;
  }

  TWebbrowser* bystander_ = nullptr;
  std::string bystander_caption_;
};

TEST_F(HostilePagesTest, WindowOpenInALoopOpensNothingByItselfAndOneTabPerClick) {
  // Two kinds of attempt: 50 windows in one click, and one window every 5 milliseconds with no
  // click at all.
  server.AddPage("/opener", PageWithButton("opener", "for (let i = 0; i < 50; ++i) window.open('/title?t=pop' + i)",
                                           "setInterval(() => window.open('/title?t=auto'), 5)"));
  Start();
  OpenBystander();
  TWebbrowser* opener = OpenHostile("/opener");
  Evaluate(opener, "1");  // a round trip while the page keeps trying
  // The starting tab, the bystander and the opener; the timer has added none.
  EXPECT_EQ(Window().Tabs().Count(), 3);
  Click(OnScreen(GTK_WIDGET(opener->View()), 50, 40));
  // Waiting for the fourth tab is not enough, since more could follow. The round trips through
  // both pages below give them the chance before the count is taken again.
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 4 && !Window().CurrentBrowser()->Busy(); },
                       "the click's window"));
  Evaluate(Window().CurrentBrowser(), "1");
  Evaluate(opener, "1");
  EXPECT_EQ(Window().Tabs().Count(), 4);
  EXPECT_EQ(server.Hits("/title"), 2);  // the bystander and the one window
  // The person can still close everything, with Ctrl+W.
  for (int open = Window().Tabs().Count(); open > 2; --open) {
    // The count runs from 4 to 3, leaving the starting tab and the bystander. Each key press waits
    // for its tab to go, so that the next one acts on the following tab.
    PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
    ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == open - 1; }, "Ctrl+W to close the tab in front"));
  }
  ExpectBystanderUntouchedAndBrowserAnswers();
}

TEST_F(HostilePagesTest, PagesClosingThemselvesInALoopCloseOnlyTheirOwnTabs) {
  server.AddPage("/closer", "<title>closer</title><script>setInterval(() => window.close(), 0)</script>");
  server.AddPage("/opens-closer", PageWithButton("opens", "window.open('/closer')"));
  Start();
  OpenBystander();
  // The page may close itself while the tab is still being opened: the tab
  // then comes back as none.
  TTabSheet* opened = Window().OpenTab(server.Url("/closer"), "");
  // The reference empties itself when the browser is destroyed. If OpenTab already returned null
  // it is empty from the start, and the wait ends at once.
  WeakRef<TWebbrowser> closer(opened ? opened->Browser() : nullptr);
  ASSERT_TRUE(RunUntil([&] { return !closer; }, "the page closing itself"));
  EXPECT_EQ(Window().Tabs().Count(), 2);

  TWebbrowser* opener = OpenHostile("/opens-closer");
  for (int round = 0; round < 3; ++round) {
    Click(OnScreen(GTK_WIDGET(opener->View()), 50, 40));
    // Three tabs are also what there was before the click, so the request count has to show that
    // the window really opened. One request came from the direct open above, hence 2, 3 and 4 for
    // the three rounds.
    ASSERT_TRUE(RunUntil([&] { return server.Hits("/closer") == round + 2 && Window().Tabs().Count() == 3; },
                         "the opened window to close itself again"));
  }
  // When the opened window goes, the page that opened it must be in front again, or the next
  // round's click would miss it.
  EXPECT_EQ(Window().CurrentBrowser(), opener);
  ExpectBystanderUntouchedAndBrowserAnswers();
}

TEST_F(HostilePagesTest, AHugeTitleLeavesCaptionsWindowTitleAndHistoryBounded) {
  server.AddPage("/huge", "<script>document.title = 'L' + 'x'.repeat(100000)</script>");
  Start();
  OpenBystander();
  TWebbrowser* huge = OpenHostile("/huge");
  // The title can arrive after the page is idle, so it is waited for separately.
  ASSERT_TRUE(RunUntil([&] { return huge->FTitle.size() > 100; }, "the huge title"));
  // The limit counts characters, not bytes; the page set 100001 of them.
  EXPECT_LE(g_utf8_strlen(huge->FTitle.c_str(), -1), 1024);
  EXPECT_EQ(TabCaption(2), TabCaptionFromTitle(huge->FTitle));
  EXPECT_LE(TabCaption(2).size(), 14u);
  // Above the 1024 characters a title may have, this leaves some room for what the window adds
  // after it.
  EXPECT_LE(Window().get_title().size(), 1200u);
  EXPECT_EQ(Window().get_title().substr(0, 4), "Lxxx");
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto found = store->Suggest("huge", 4);
        return !found.empty() && !found.front().title.empty();
      },
      "the visit with its title"));
  // In contrast to the tab's title, the stored one is limited in bytes.
  EXPECT_LE(store->Suggest("huge", 4).front().title.size(), platform::HistoryStore::kMaxTitleBytes);
  ExpectBystanderUntouchedAndBrowserAnswers();
}

TEST_F(HostilePagesTest, TitlesAndLinksWithMarkupBreaksAndDirectionOverridesShowAsOnePlainLine) {
  // The link's raw address goes to the status bar when the mouse is on it.
  server.AddPage("/tricky",
                 "<body style='margin:0'><a id=l href='x&#10;y&#x202E;gpj.exe' "
                 "style='display:block;width:300px;height:100px'>link</a><script>"
                 "document.title = '<b>粗</b>\\n第二行\\u202Eevil\\u2066x\\u2069';</script>");
  // The tags stay as literal text, the line break becomes one space, and the three direction
  // characters vanish without leaving a space, which is why "evil" and "x" end up joined.
  const std::string plain = "<b>粗</b> 第二行evilx";
  Start();
  OpenBystander();
  TWebbrowser* tricky = OpenHostile("/tricky");
  ASSERT_TRUE(RunUntil([&] { return tricky->FTitle == plain; }, "the title as one plain line"));
  EXPECT_EQ(TabCaption(2), TabCaptionFromTitle(plain));
  // rfind with position 0 matches only at the start, so this asks whether the window title begins
  // with the page's.
  EXPECT_EQ(Window().get_title().rfind(plain, 0), 0u) << Window().get_title();
  auto store = platform::HistoryStore::Default();
  // The visit may be stored before its title comes; the title follows it.
  EXPECT_TRUE(RunUntil(
      [&] {
        const auto found = store->Suggest("tricky", 4);
        return !found.empty() && found.front().title == plain;
      },
      "the visit with its title as one plain line"));
  // The first point is on the link and the second, at a height of 250, is below its 100 pixels.
  // Were the override kept, "gpj.exe" would be displayed as "exe.jpg"; without it the real ending
  // can be read.
  HoverUntil(
      OnScreen(GTK_WIDGET(tricky->View()), 50, 50), OnScreen(GTK_WIDGET(tricky->View()), 50, 250),
      [&] { return Window().StatusBar1.PanelText() == "x ygpj.exe"; }, "the link's address as one line");
  ExpectBystanderUntouchedAndBrowserAnswers();
}

TEST_F(HostilePagesTest, AlertsInALoopCanBeBlockedAndNeverTrapTheUser) {
  // window.done is set only after all 1000 alerts have returned, so it tells when the loop has
  // been let through.
  server.AddPage("/alerts",
                 "<title>alerts</title><script>"
                 "setTimeout(() => { for (let i = 0; i < 1000; ++i) alert(i); window.done = 1; }, 0)</script>");
  Start();
  OpenBystander();
  TWebbrowser* alerts = Window().OpenTab(server.Url("/alerts"), "")->Browser();
  PageRequestBar& bar = alerts->RequestBar();
  // The second comes as soon as the first is answered: it offers to block the rest.
  for (int shown = 1; shown <= 2; ++shown) {
    // The first question shows the loop's 0 and the second its 1, hence shown - 1.
    ASSERT_TRUE(WaitForQuestion(alerts, "显示：\n" + std::to_string(shown - 1)));
    EXPECT_EQ(bar.BlockMore().get_visible(), shown == 2);
    if (shown == 2) {
      EXPECT_EQ(bar.BlockMore().get_label(), "阻止此网页创建更多对话框");
      // Has to be clicked before OK, because OK answers the question and lets the page go on.
      Click(bar.BlockMore());
    }
    Click(bar.OkButton());
  }
  // Only two alerts were answered by hand; the other 998 must return without asking.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(alerts, "String(window.done)") == "1"; }, "the rest suppressed"));
  EXPECT_FALSE(bar.Asking());
  alerts->Navigate(server.Url("/title?t=away"));
  ASSERT_TRUE(WaitIdle(alerts, "the tab to move on"));
  Window().CloseTab1Click(nullptr);
  EXPECT_EQ(Window().Tabs().Count(), 2);
  ExpectBystanderUntouchedAndBrowserAnswers();
}

TEST_F(HostilePagesTest, OtherProgramsAddressesInALoopStartAtMostOneProgramPerClick) {
  // One click makes 20 attempts, going round four kinds of address. tries counts the calls of
  // loop, not the single attempts.
  server.AddPage(
      "/schemes",
      PageWithButton(
          "schemes", "loop()",
          "let tries = 0; function loop() { ++tries; for (let i = 0; i < 20; ++i) location.href = ['mailto:a@b.c', "
          "'tel:+861', 'magnet:?xt=urn:x', 'irc://h/c'][i % 4]; }"));
  Start();
  OpenBystander();
  TWebbrowser* page = OpenHostile("/schemes");
  std::vector<std::string> started;
  // Addresses meant for other programs arrive here and are only recorded, so the test can count
  // them.
  page->SetOpenElsewhere([&](const std::string& uri) { started.push_back(uri); });
  for (int click = 1; click <= 2; ++click) {
    Click(OnScreen(GTK_WIDGET(page->View()), 50, 40));
    ASSERT_TRUE(RunUntil([&] { return started.size() == static_cast<std::size_t>(click); }, "the click's program"));
    Evaluate(page, "1");  // a round trip after the rest of the loop
    EXPECT_EQ(started.size(), static_cast<std::size_t>(click));
  }
  // Without a click, none at all.
  Evaluate(page, "setInterval(loop, 5), 'looping'");
  // The two clicks account for two calls, so more than 20 means at least 19 came from the timer,
  // without a click.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(page, "String(tries > 20)") == "true"; }, "the page's attempts"));
  EXPECT_EQ(started.size(), 2u);
  // None of the attempts may have moved the page from its own address.
  EXPECT_EQ(page->LocationURL(), server.Url("/schemes"));
  ExpectBystanderUntouchedAndBrowserAnswers();
}

// The page posts a forged report of the mouse being over a link to each name it can think of. Each
// post has its own try block, because a handler that does not exist throws and would otherwise end
// the round early.
TEST_F(HostilePagesTest, MessagesImitatingTheBrowsersOwnPageScriptsAreIgnored) {
  // The names of the browser's channel to its page observer, and a few a
  // page might try.
  server.AddPage("/imitator", std::string("<title>imitator</title><script>const fake = () => {"
                                          " for (const name of ['") +
                                  page_channel::kPageReport + "', '" + page_channel::kWorld +
                                  "', 'velnorPage', 'page', 'over']) {"
                                  " try { window.webkit.messageHandlers[name].postMessage({kind: 'over', top: true,"
                                  " tag: 'A', href: 'http://evil/', link: 'http://evil/'}); } catch (e) {} } };"
                                  " setInterval(fake, 10);</script>");
  Start();
  OpenBystander();
  TWebbrowser* imitator = OpenHostile("/imitator");
  // Taken before the explicit posts and compared after them: an accepted message would replace
  // this text with the forged link.
  const std::string before = Window().StatusBar1.PanelText();
  Evaluate(imitator, "fake(), 'posted'");
  Evaluate(imitator, "1");  // after the messages
  EXPECT_EQ(Window().StatusBar1.PanelText(), before);
  EXPECT_EQ(imitator->FStatusText.find("evil"), std::string::npos);
  ExpectBystanderUntouchedAndBrowserAnswers();
}

}  // namespace
}  // namespace velnor::testing
