// Tabs that come back with their history: a closed tab (Ctrl+Shift+T) and
// the tabs of a run that was killed (恢复); restored tabs that load only
// when shown; kept addresses that are scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "main/session_keeper.h"
#include "platform/profile/paths.h"
#include "platform/registry/browser_settings.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_home.h"
#include "webbrowser/wb_funcs.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

using SessionHistoryTest = MainWindowTest;

// A page that goes on to `next` by itself once, as the first page of its tab.
std::string GoesOnOnce(const std::string& next) {
  // The length test makes page a go on a single time: coming back to it, the history already holds
  // two entries, so it stays. The timer lets the load event end first, since an address set while
  // a page is still loading can replace its entry instead of adding one.
  return "<title>a</title><script>onload = () => { if (history.length == 1) setTimeout(() => location.href = '" + next +
         "', 200); };</script>A";
}

TEST_F(SessionHistoryTest, CtrlShiftTBringsAClosedTabBackWithBackGoingToItsEarlierPage) {
  Start();
  const std::string a = server.Url("/title?t=a");
  const std::string b = server.Url("/title?t=b");
  TTabSheet* sheet = Window().OpenTab(a, a);
  ASSERT_NE(sheet, nullptr);
  TWebbrowser* page = sheet->Browser();
  ASSERT_TRUE(WaitIdle(page, "page a"));
  page->Navigate(b);
  // Both halves are needed: right after Navigate the tab may still look idle on page a, so the
  // address has to be b as well.
  ASSERT_TRUE(RunUntil([&] { return !page->LoadUnderWay() && page->LocationURL() == b; }, "page b"));
  Window().CloseTab(*sheet);
  // The window's own first tab stays at index 0, so one tab is left here and the reopened one is
  // tab 1 below.
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 1; }, "the tab to close"));

  WBFocus(Window().WebBrowser1);
  PressKey(GDK_KEY_T, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the tab to come back"));
  TWebbrowser* back = BrowserOfTab(1);
  // The tab is counted before its page need be there, so the wait asks for a document too, then
  // for the end of the load.
  ASSERT_TRUE(
      RunUntil([&] { return back->Document() && !back->LoadUnderWay() && back->LocationURL() == b; }, "page b again"));
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 1);
  ASSERT_TRUE(RunUntil([&] { return Window().btnBack.get_sensitive(); }, "the back button to wake"));
  Click(Window().btnBack);
  // Reaching page a shows that the history came back; reopening b's address alone would leave
  // nothing to go back to.
  EXPECT_TRUE(RunUntil([&] { return !back->LoadUnderWay() && back->LocationURL() == a; }, "back to page a"));
}

TEST_F(SessionHistoryTest, RestoringTheTabsOfAKilledBrowserKeepsEachTabsHistory) {
  const fs::path folder = paths::DataDir();
  // Files left by an earlier run in this shared folder would satisfy the wait below, or be offered
  // in place of the killed run's tabs.
  fs::remove(SessionFile(folder));
  fs::remove(OfferedSessionFile(folder));
  const std::string b = server.Url("/title?t=b");
  // The browser runs in another process that the test does not steer, so page a itself moves on to
  // b and makes the two history entries.
  server.AddPage("/a", GoesOnOnce(b));
  const std::string a = server.Url("/a");
  {
    ProgramRun browser({a});
    const bool kept = RunUntil(
        [&] {
          // The file is polled from outside while the browser runs. Tab 0 is its first tab and tab
          // 1 the given address; an early record may still name page a, hence the check for b and
          // for a history.
          const auto record = ReadSessionFile(SessionFile(folder));
          return record && record->tabs.addresses.size() == 2 && record->tabs.addresses[1] == b &&
                 !record->tabs.DetailsOf(1).history.empty();
        },
        "the running browser to keep the tab with its history");
    // Killed before the assertion, which leaves the test when it fails. Being killed, the run
    // cannot record a normal end, and that is what leads to an offer.
    browser.Kill();
    ASSERT_TRUE(kept) << browser.Errors();
  }
  const SessionStart start = BeginSession(folder, false);
  ASSERT_TRUE(start.offer);
  Start();
  Window().KeepSession(folder, start);
  SessionKeeper* session = Window().Session();
  ASSERT_TRUE(RunUntil([&] { return session->RestoreButton().get_mapped(); }, "the offer on the screen"));
  Settle();
  Click(session->RestoreButton());
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the tab restored"));
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(RunUntil([&] { return page->Document() && !page->LoadUnderWay() && page->LocationURL() == b; },
                       "page b restored"));
  ASSERT_TRUE(RunUntil([&] { return Window().btnBack.get_sensitive(); }, "the back button to wake"));
  Click(Window().btnBack);
  EXPECT_TRUE(RunUntil([&] { return !page->LoadUnderWay() && page->LocationURL() == a; }, "back to page a"));
  // Page a did not go on again: it was there in the history.
  EXPECT_EQ(Evaluate(page, "history.length"), "2");
  // The window closes before the file is removed, because a run keeps writing its session file
  // while it is open.
  Close();
  fs::remove(SessionFile(folder));
}

TEST_F(SessionHistoryTest, AfterRestoringThirtyTabsOnlyTheFrontOneLoadsUntilAnotherIsClicked) {
  const fs::path folder = UseTemporaryHome() / "thirty";
  fs::create_directories(folder);
  SessionTabs tabs;
  for (int i = 0; i < 30; ++i) {
    tabs.addresses.push_back(server.Url("/title?t=tab" + std::to_string(i)));
    // Details go with addresses by position, so entry i of both lists describes the same tab.
    tabs.details.push_back({"标签页" + std::to_string(i), false, ""});
  }
  // Counted from 0 within the kept tabs. In the window they follow the first tab, so kept tab 29
  // becomes tab 30 and the count is 31.
  tabs.front = 29;
  std::string error;
  ASSERT_TRUE(WriteSessionFile(SessionFile(folder), SessionRecord{tabs, false}, error)) << error;
  const SessionStart start = BeginSession(folder, false);
  Start();
  Window().KeepSession(folder, start);
  SessionKeeper* session = Window().Session();
  ASSERT_TRUE(RunUntil([&] { return session->RestoreButton().get_mapped(); }, "the offer on the screen"));
  Settle();
  Click(session->RestoreButton());
  ASSERT_EQ(Window().Tabs().Count(), 31);
  ASSERT_TRUE(WaitIdle(BrowserOfTab(30), "the front tab"));
  Settle();
  // Hits are counted by path whatever the query, so every restored tab that loaded would add one
  // here; Settle has given stray loads time to arrive.
  EXPECT_EQ(server.Hits("/title"), 1);
  // The others show their kept titles and wait.
  EXPECT_EQ(Window().SheetOfTab(1)->Title(), "标签页0");
  EXPECT_TRUE(Window().SheetOfTab(1)->Asleep());
  EXPECT_FALSE(BrowserOfTab(1)->HasView());

  // The strip shows the tabs next to the one in front.
  ClickTab(29);
  ASSERT_TRUE(WaitIdle(BrowserOfTab(29), "the clicked tab"));
  // Tab 29 holds kept address 28, for the same shift by one. Its title is now the page's own,
  // tab28, no longer the kept one.
  EXPECT_EQ(BrowserOfTab(29)->LocationURL(), tabs.addresses[28]);
  EXPECT_EQ(Evaluate(BrowserOfTab(29), "document.title"), "tab28");
  EXPECT_FALSE(Window().SheetOfTab(29)->Asleep());
  Settle();
  EXPECT_EQ(server.Hits("/title"), 2);
}

TEST_F(SessionHistoryTest, AKeptScriptAddressNeverRunsFromTheOfferTheReopenedTabsOrTheStartPage) {
  server.AddPage("/ran", "ran");
  // If the script ran anywhere it would request /ran, so the hit count at the end covers the
  // offer, the reopened tabs and the start page together.
  const std::string script = "javascript:location.href='" + server.Url("/ran") + "'";
  const std::string page = server.Url("/title?t=kept");
  browser_settings::WriteStartPage(script);
  EXPECT_EQ(BrowserControl::HomeAddress(), "about:blank");
  Start();
  // The script tab is in front: opened, it would load first.
  const SessionTabs kept{{page, script}, 1, {}};
  std::string error;
  // First round: the tabs are offered and the button opens them. Second round: KeepSession opens
  // them without a click.
  for (const bool ended_normally : {false, true}) {
    const fs::path folder = UseTemporaryHome() / (ended_normally ? "scripts-reopened" : "scripts-offered");
    fs::create_directories(folder);
    ASSERT_TRUE(WriteSessionFile(SessionFile(folder), SessionRecord{kept, ended_normally}, error)) << error;
    const SessionStart start = BeginSession(folder, ended_normally);
    Window().KeepSession(folder, start);
    if (!ended_normally) {
      SessionKeeper* session = Window().Session();
      ASSERT_TRUE(RunUntil([&] { return session->RestoreButton().get_mapped(); }, "the offer on the screen"));
      Settle();
      Click(session->RestoreButton());
    }
    // Each round adds just the page, as the script tab is dropped: the count goes from 1 to 2 to
    // 3, and the newest tab is the last.
    const int last = Window().Tabs().Count() - 1;
    ASSERT_TRUE(WaitIdle(BrowserOfTab(last), "the kept page"));
    EXPECT_EQ(BrowserOfTab(last)->LocationURL(), page);
  }
  EXPECT_EQ(Window().Tabs().Count(), 3);
  Window().WebBrowser1->GoHome();
  ASSERT_TRUE(WaitIdle(Window().WebBrowser1, "the home page"));
  Settle();
  EXPECT_EQ(server.Hits("/ran"), 0);
}

TEST_F(SessionHistoryTest, ADamagedHugeOrEnormousSessionIsToldOnceAndKeptAside) {
  // Declared ahead of the makers, which hold them by reference and write to whichever file the
  // current round has set.
  fs::path folder;
  fs::path file;
  const auto enormous = [&] {
    std::ofstream out(file);
    out << "velnor-session 1\nended-normally 0\nfront 0\n";
    for (int i = 0; i < 100000; ++i) out << "tab http://t" << i << ".example/\n";
  };
  const auto huge = [&] {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is stretched.
    std::ofstream(file) << "velnor-session 1\nended-normally 0\nfront 0\ntab http://a.example/\n";
    fs::resize_file(file, std::uintmax_t{1} << 30);  // sparse: nothing written
  };
  const auto damaged = [&] { std::ofstream(file) << "\x01\x02velnor-session\0garbage"; };
  struct Case {
    const char* what;
    std::function<void()> make;
    std::size_t offered;
  };
  // The last column is how many tabs are still offered: the list of 100000 is cut at the limit,
  // the stretched file yields its one address, and the damaged one none.
  const Case cases[] = {{"enormous", enormous, kSessionTabLimit}, {"huge", huge, 1}, {"damaged", damaged, 0}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder each: the run keeps writing the one it was given.
    folder = UseTemporaryHome() / (std::string("troubled-") + c.what);
    fs::create_directories(folder);
    file = SessionFile(folder);
    fs::path aside = file;
    // Appends to the file name itself; the / operator would name something inside it.
    aside += ".damaged";
    c.make();
    // Taken before BeginSession sets the file aside, so the comparison below shows that the copy
    // kept is whole, even at 1 GiB.
    const std::uintmax_t size = fs::file_size(file);
    const auto began = std::chrono::steady_clock::now();
    const SessionStart start = BeginSession(folder, false);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(start.offer ? start.offer->addresses.size() : 0, c.offered);
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fs::file_size(aside), size);
    Window().KeepSession(folder, start);
    EXPECT_NE(Window().StatusBar1.PanelText().find("另存为 session.damaged"), std::string::npos)
        << Window().StatusBar1.PanelText();
    // Told once: the next start reads the file this run wrote.
    ASSERT_TRUE(RunUntil([&] { return ReadSessionFile(file).has_value(); }, "the run to write its own file"));
    // Waiting for a readable file comes first, so this second start meets the new record and has
    // nothing to report.
    EXPECT_TRUE(BeginSession(folder, false).trouble.empty());
  }
}

}  // namespace
}  // namespace velnor::testing
