// The open tabs kept while the browser runs: a run that crashed has its tabs
// offered back on the next start, and accepting reopens them in order.
#include <gtest/gtest.h>

#include <filesystem>

#include "main/session_keeper.h"
#include "platform/profile/paths.h"
#include "platform/registry/browser_settings.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_home.h"
#include "webbrowser/windows/browser_windows.h"
#include "webbrowser/windows/options_dialog.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// A missing record gives an empty list instead of a failure, so a condition that polls this just
// stays false until the browser has written its file.
std::vector<std::string> Addresses(const fs::path& folder) {
  auto record = ReadSessionFile(SessionFile(folder));
  return record ? record->tabs.addresses : std::vector<std::string>{};
}

TEST(SessionProgramTest, ABrowserKilledMidRunHasItsTabsOfferedOnTheNextStart) {
  TestServer server;
  const fs::path folder = paths::DataDir();
  // Both files go first: a record or an offer left by an earlier run could otherwise be taken for
  // this browser's own.
  fs::remove(SessionFile(folder));
  fs::remove(OfferedSessionFile(folder));
  const std::string one = server.Url("/title?t=one");
  const std::string two = server.Url("/title?t=two");
  ProgramRun browser({one, two});
  // The browser's own blank tab comes first in the record, ahead of the addresses given on the
  // command line.
  const std::vector<std::string> open{"about:blank", one, two};
  // The outcome is held and asserted only after the kill, so a timeout does not leave the test
  // before Kill() is called. Waiting for two hits as well means both pages were really asked for,
  // not just listed.
  const bool written = RunUntil([&] { return Addresses(folder) == open && server.Hits("/title") == 2; },
                                "the running browser to keep both tabs");
  browser.Kill();
  ASSERT_TRUE(written) << browser.Errors();
  ASSERT_TRUE(browser.KilledBySignal());

  const auto left = ReadSessionFile(SessionFile(folder));
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->ended_normally);
  // The test process plays the next start itself, on the folder the killed browser wrote to.
  const SessionStart start = BeginSession(folder, false);
  ASSERT_TRUE(start.offer);
  // The blank tab is left out of the offer and the front index counts within the shortened list:
  // of about:blank, one, two, only one and two are offered, and front 1 is two.
  EXPECT_EQ(start.offer->addresses, (std::vector<std::string>{one, two}));
  EXPECT_EQ(start.offer->front, 1);
  EXPECT_FALSE(start.reopen);
  // The offer stands in a file of its own until it is answered.
  EXPECT_TRUE(fs::exists(OfferedSessionFile(folder)));
  // The data folder outlives this test, so neither the record nor the offer may stay for a later
  // one to find.
  fs::remove(SessionFile(folder));
  fs::remove(OfferedSessionFile(folder));
}

using SessionTest = MainWindowTest;

TEST_F(SessionTest, ClickingRestoreOnTheOfferReopensTheTabsInOrderAndTheRunKeepsThemFromThenOn) {
  const fs::path folder = UseTemporaryHome() / "session-offer";
  fs::create_directories(folder);
  const std::string a = server.Url("/title?t=a");
  const std::string b = server.Url("/title?t=b");
  const std::string c = server.Url("/title?t=c");
  std::string error;
  // Four tabs with b in front (index 2), marked as not ended normally, which is what makes the
  // next BeginSession offer them.
  ASSERT_TRUE(WriteSessionFile(SessionFile(folder), SessionRecord{{{"about:blank", a, b, c}, 2}, false}, error));
  // The old record has to be read before KeepSession, since from then on the new run keeps its own
  // tabs in the same file.
  const SessionStart start = BeginSession(folder, false);

  Start();
  Window().KeepSession(folder, start);
  SessionKeeper* kept = Window().Session();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->OfferBar().get_visible());
  EXPECT_EQ(kept->RestoreButton().get_label(), "恢复");
  // Nothing opens before the person says so.
  EXPECT_EQ(Window().Tabs().Count(), 1);

  // The click is aimed at the button's place on the screen, so the button must be mapped and the
  // layout at rest first.
  ASSERT_TRUE(RunUntil([&] { return kept->RestoreButton().get_mapped(); }, "the offer on the screen"));
  Settle();
  Click(kept->RestoreButton());
  EXPECT_TRUE(RunUntil([&] { return !kept->OfferBar().get_visible(); }, "the offer to go"));
  EXPECT_FALSE(fs::exists(OfferedSessionFile(folder)));
  // The window's own blank tab stays and the three offered ones follow it, which makes four. The
  // offer's front 1 (b) therefore lands at index 2.
  ASSERT_EQ(Window().Tabs().Count(), 4);
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 2);
  // The tab in front loads; the others wait to be shown, known by their addresses.
  WaitIdle(BrowserOfTab(2), "tab 2");
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), a);
  EXPECT_EQ(BrowserOfTab(2)->LocationURL(), b);
  EXPECT_EQ(BrowserOfTab(3)->LocationURL(), c);
  EXPECT_TRUE(BrowserOfTab(1)->WaitsToLoad());
  EXPECT_TRUE(BrowserOfTab(3)->WaitsToLoad());
  RunUntil(
      [&] {
        return Addresses(folder) == std::vector<std::string>{"about:blank", a, b, c};
      },
      "the reopened tabs to be kept");
  // The kept front counts the blank tab again, so it equals the window's active index.
  EXPECT_EQ(ReadSessionFile(SessionFile(folder))->tabs.front, 2);

  // Closing a tab is kept too, and a normal end says so.
  Window().CloseTab(*Window().SheetOfTab(3));
  RunUntil(
      [&] {
        return Addresses(folder) == std::vector<std::string>{"about:blank", a, b};
      },
      "the closed tab to leave the kept tabs");
  // The keeper was got from the window, so it is used before Close() ends that window.
  kept->End();
  Close();
  const auto ended = ReadSessionFile(SessionFile(folder));
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->ended_normally);
  // The record still lists tabs at this point; the normal end alone is what keeps them from being
  // offered.
  EXPECT_FALSE(BeginSession(folder, false).offer);
}

TEST_F(SessionTest, TickingReopenTabsInTheOptionsKeepsTheSettingForEveryStart) {
  Start();
  // 工具 › Internet 选项, as a person opens it; the dialog once ready.
  const auto open_options = [&]() -> OptionsDialog* {
    // Each step that fails gives nullptr, which the ASSERT_NE after each call turns into a stop
    // before the dialog is touched.
    if (!OpenToolBarMenu(*Window().ToolBarMenuButtons.at(4), Window().Extras1.Submenu)) return nullptr;
    ClickItem(Window().InternetOptions1);
    TWebbrowser* page = Window().WebBrowser1;
    const auto shown = [page] {
      // The whole chain is asked again on every poll, because the page's windows and the dialog
      // among them may be null until the menu item has done its work.
      return page->Windows() && page->Windows()->Options() && page->Windows()->Options()->get_visible();
    };
    if (!RunUntil(shown, "the options dialog")) return nullptr;
    OptionsDialog* options = page->Windows()->Options();
    return WaitUntilReady(*options, "the options dialog") ? options : nullptr;
  };
  OptionsDialog* options = open_options();
  ASSERT_NE(options, nullptr);
  EXPECT_FALSE(options->ReopenTabs().get_active());
  Click(options->ReopenTabs());
  EXPECT_TRUE(options->ReopenTabs().get_active());
  // A tick changes only the dialog; the stored setting must wait for the OK button.
  EXPECT_FALSE(browser_settings::ReadReopenTabs()) << "kept before 确定";
  Gtk::Widget* ok = options->get_widget_for_response(Gtk::RESPONSE_OK);
  ASSERT_NE(ok, nullptr);
  Click(*ok);
  ASSERT_TRUE(RunUntil([&] { return !options->get_visible(); }, "the dialog to close"));
  EXPECT_TRUE(browser_settings::ReadReopenTabs());

  // The dialog is fetched anew instead of reusing the old pointer, and its tick must now come from
  // the stored setting.
  options = open_options();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->ReopenTabs().get_active());
  // Leaving by Escape must not undo what was stored earlier.
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(RunUntil([&] { return !options->get_visible(); }, "the dialog to close"));
  EXPECT_TRUE(browser_settings::ReadReopenTabs());
}

}  // namespace
}  // namespace velnor::testing
