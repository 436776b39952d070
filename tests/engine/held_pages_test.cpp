// A page that stops answering says so on its tab's own bar, and can be ended
// without the pages of other sites; a tab held up by another tab's dialog
// says which, and takes the user there.
#include <gtest/gtest.h>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using HeldPagesTest = MainWindowTest;

// Its first button keeps the page busy for eight seconds, its second for ever.
constexpr const char* kBusyPage =
    "<title>busy</title><style>button{display:block;width:200px;height:60px}</style>"
    "<button id=a onclick='for (const end = Date.now() + 8000; Date.now() < end;) {}'>eight seconds</button>"
    "<button id=b onclick='for (;;) {}'>for ever</button>";

std::string AccessibleName(Gtk::Widget& widget) {
  auto accessible = widget.get_accessible();
  return accessible ? accessible->get_name() : "";
}

bool BarSays(TWebbrowser* tab, HoldKind kind) {
  HoldBar& bar = tab->HeldBar();
  return bar.Shows() == kind && bar.get_mapped();
}

TEST_F(HeldPagesTest, APageThatStopsAnsweringSaysSoAndEndingItLeavesAnotherSiteWorking) {
  server.AddPage("/busy", kBusyPage);
  Start();
  Window().SetProcessesPerSite(1);  // the busy page shares its process with the tab of its site
  // Another host name: another site, so another web process.
  const std::string other_site = "http://localhost:" + std::to_string(server.Port());
  TWebbrowser* other = Window().OpenTab(other_site + "/title?t=other", "")->Browser();
  TWebbrowser* sibling = Window().OpenTab(server.Url("/title?t=sibling"), "")->Browser();
  TWebbrowser* busy = Window().OpenTab(server.Url("/busy"), "")->Browser();
  ASSERT_TRUE(WaitIdle(busy, "the busy page"));
  ASSERT_NE(&busy->Process(), &other->Process());
  ASSERT_EQ(&busy->Process(), &sibling->Process());
  HoldBar& bar = busy->HeldBar();
  EXPECT_FALSE(bar.get_visible());

  Click(OnScreen(GTK_WIDGET(busy->View()), 40, 30));  // eight seconds of script
  ASSERT_TRUE(RunUntil([&] { return BarSays(busy, HoldKind::kNotAnswering); }, "the bar of a page not answering"));
  EXPECT_EQ(bar.Message().get_text(), "此网页无响应");
  EXPECT_EQ(AccessibleName(bar), "此网页无响应");
  EXPECT_EQ(bar.get_accessible()->get_role(), Atk::ROLE_ALERT);
  EXPECT_TRUE(bar.EndButton().get_visible());
  EXPECT_EQ(AccessibleName(bar.EndButton()), "结束网页");
  EXPECT_TRUE(bar.WaitButton().get_visible());
  EXPECT_EQ(AccessibleName(bar.WaitButton()), "等待");
  EXPECT_FALSE(bar.GoButton().get_visible());
  EXPECT_EQ(sibling->HeldBar().Shows(), HoldKind::kNotAnswering) << "the tab behind shares the stuck process";
  EXPECT_EQ(other->HeldBar().Shows(), HoldKind::kNone) << "another site's tab is not held up";

  // Waiting: the bar goes, and stays away once the page answers again.
  Click(bar.WaitButton());
  EXPECT_TRUE(RunUntil([&] { return !bar.get_visible(); }, "the bar to go"));
  ASSERT_TRUE(RunUntil([&] { return busy->Answering(); }, "the page to answer after its eight seconds"));
  EXPECT_EQ(Evaluate(busy, "document.title"), "busy");
  EXPECT_FALSE(bar.get_visible());

  // Stuck again, for ever: the bar is back, and ending the page shows the crash page.
  Click(OnScreen(GTK_WIDGET(busy->View()), 40, 90));
  ASSERT_TRUE(RunUntil([&] { return BarSays(busy, HoldKind::kNotAnswering); }, "the bar once more"));
  Click(bar.EndButton());
  EXPECT_TRUE(RunUntil([&] { return busy->ShowsCrashPage() && !busy->Busy(); }, "the crash page"));
  EXPECT_EQ(Evaluate(busy, "document.title"), "网页已停止运行");
  EXPECT_TRUE(RunUntil([&] { return !bar.get_visible(); }, "the bar to go with the page"));
  // The tab that shared the process lost its page too, and says so.
  EXPECT_TRUE(RunUntil([&] { return sibling->ShowsCrashPage() && !sibling->Busy(); }, "the sibling's crash page"));
  EXPECT_EQ(sibling->HeldBar().Shows(), HoldKind::kNone);

  // The other site's page went on, and loads a page after.
  other->Navigate(other_site + "/title?t=after");
  EXPECT_TRUE(WaitIdle(other, "the other site's next page"));
  EXPECT_EQ(Evaluate(other, "document.title"), "after");
}

TEST_F(HeldPagesTest, ClickingAPageStuckSinceItLoadedBringsTheBarAndTheWindowGoesOnAnswering) {
  server.AddPage("/stuck",
                 "<title>stuck</title><p>stuck<script>onload = () => setTimeout(() => { for (;;) {} })</script>");
  Start();
  const std::string other_site = "http://localhost:" + std::to_string(server.Port());
  Window().OpenTab(other_site + "/title?t=other", "");
  TWebbrowser* stuck = Window().OpenTab(server.Url("/stuck"), "")->Browser();
  ASSERT_TRUE(WaitIdle(stuck, "the page, complete before its script gets stuck"));
  ASSERT_TRUE(WaitUntilReady(Window(), "the main window"));
  // The pointer comes over the page, and the person clicks it.
  MovePointer(OnScreen(GTK_WIDGET(stuck->View()), 100, 100));
  Click(OnScreen(GTK_WIDGET(stuck->View()), 120, 120));
  ASSERT_TRUE(RunUntil([&] { return BarSays(stuck, HoldKind::kNotAnswering); }, "the bar of the stuck page"));

  // The window answers meanwhile: the other tab comes to the front with its address.
  ClickTab(1);
  EXPECT_TRUE(RunUntil([&] { return Window().CmbURL.get_entry()->get_text() == other_site + "/title?t=other"; },
                       "the other tab's address"));
  ClickTab(2);
  ASSERT_TRUE(RunUntil([&] { return BarSays(stuck, HoldKind::kNotAnswering); }, "the stuck tab's bar again"));
  Click(stuck->HeldBar().EndButton());
  EXPECT_TRUE(RunUntil([&] { return stuck->ShowsCrashPage() && !stuck->Busy(); }, "the crash page"));
  EXPECT_FALSE(stuck->HeldBar().get_visible());
}

TEST_F(HeldPagesTest, ADialogInOneTabNamesItOnTheTabsItHoldsUpAndGoingThereBringsItToTheFront) {
  server.AddPage("/asks", "<title>提问<b>页</b></title><p>asks");
  Start();
  Window().SetProcessesPerSite(1);  // the site's tabs share one web process
  TWebbrowser* held = Window().OpenTab(server.Url("/title?t=held"), "")->Browser();
  TWebbrowser* asking = Window().OpenTab(server.Url("/asks"), "")->Browser();
  ASSERT_TRUE(WaitIdle(asking, "the asking page"));
  ASSERT_EQ(&held->Process(), &asking->Process());

  Evaluate(asking, "setTimeout(() => { window.answer = confirm('继续吗？'); }, 0), 'later'");
  ASSERT_TRUE(WaitForQuestion(asking, "继续吗？"));
  EXPECT_FALSE(asking->HeldBar().get_visible()) << "the asking tab shows its question";
  ClickTab(1);  // the person goes to the other tab, whose page cannot move
  ASSERT_TRUE(RunUntil([&] { return BarSays(held, HoldKind::kHeldByQuestion); }, "the held tab's bar"));
  HoldBar& bar = held->HeldBar();
  // The title is the page's text, never markup.
  const std::string says = "此网页正在等待另一个标签页中的对话框：「提问<b>页</b>」";
  EXPECT_EQ(bar.Message().get_text(), says);
  EXPECT_EQ(AccessibleName(bar), says);
  EXPECT_TRUE(bar.GoButton().get_visible());
  EXPECT_EQ(AccessibleName(bar.GoButton()), "转到该标签页");
  EXPECT_FALSE(bar.EndButton().get_visible());

  Click(bar.GoButton());
  EXPECT_TRUE(RunUntil([&] { return Window().CurrentBrowser() == asking; }, "the asking tab in front"));
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 2);
  ASSERT_TRUE(WaitForQuestion(asking, "继续吗？"));
  Click(asking->RequestBar().OkButton());
  EXPECT_TRUE(RunUntil([&] { return Evaluate(asking, "String(window.answer)") == "true"; }, "confirm's answer"));
  EXPECT_TRUE(RunUntil([&] { return held->HeldBar().Shows() == HoldKind::kNone; }, "the held tab's bar to go"));
  EXPECT_FALSE(bar.get_visible());
  EXPECT_EQ(Evaluate(held, "document.title"), "held");

  // Asked again, and the asking tab goes meanwhile: its dialog goes with it,
  // the held page answers again and its bar goes.
  Evaluate(asking, "setTimeout(() => confirm('再来？'), 0), 'later'");
  ASSERT_TRUE(WaitForQuestion(asking, "再来？"));
  ASSERT_TRUE(RunUntil([&] { return held->HeldBar().Shows() == HoldKind::kHeldByQuestion; }, "held again"));
  Window().CloseTabNow(*Window().SheetOf(*asking));
  EXPECT_TRUE(RunUntil([&] { return held->HeldBar().Shows() == HoldKind::kNone; }, "the bar to go with the tab"));
  EXPECT_EQ(Evaluate(held, "document.title"), "held");
}

}  // namespace
}  // namespace velnor::testing
