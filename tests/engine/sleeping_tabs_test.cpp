// Tabs left behind the others give their views back after the set time,
// unless the person would lose something; shown again, they come back where
// they were.
#include <gtest/gtest.h>

#include "platform/registry/browser_settings.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using SleepingTabsTest = MainWindowTest;

TEST_F(SleepingTabsTest, ABackgroundTabSleepsAndComesBackScrolledButNotOneWithTypedTextAPinnedOneOrTheFront) {
  // One second lets the tabs behind fall due within the waits below; it is set before the window
  // starts.
  browser_settings::WriteSleepTabsAfterSeconds(1);
  // The field sits in the page's top left corner, so the click at 40, 10 below lands in it.
  server.AddPage("/form", "<title>form</title><input id=field style='position:absolute;left:0;top:0;width:300px'>");
  server.AddPage("/tall", "<title>tall</title><div style='height:5000px'>tall</div>");
  Start();
  const std::string tall = server.Url("/tall");

  // Typed into while in front, then left behind.
  TTabSheet* form = Window().OpenTab(server.Url("/form"), "form");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitIdle(form->Browser(), "the form"));
  Click(OnScreen(GTK_WIDGET(form->Browser()->View()), 40, 10));
  TypeText("你好 typed");
  // The text must have reached the page before the tab is left, or there would be nothing to lose
  // and the tab could sleep.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(form->Browser(), "field.value") == "你好 typed"; }, "the typed text"));

  TTabSheet* pinned = Window().OpenTab(server.Url("/title?t=pinned"), "pinned");
  ASSERT_NE(pinned, nullptr);
  // Pinned while still in front, so it is never an unpinned tab in the background.
  pinned->SetPinned(true);
  ASSERT_TRUE(WaitIdle(pinned->Browser(), "the pinned page"));

  TTabSheet* scrolled = Window().OpenTab(tall, "tall");
  ASSERT_NE(scrolled, nullptr);
  ASSERT_TRUE(WaitIdle(scrolled->Browser(), "the tall page"));
  // scrollTo gives no value, so the comma expression ends in a string for Evaluate to return.
  Evaluate(scrolled->Browser(), "window.scrollTo(0, 700), 'scrolled'");
  ASSERT_TRUE(RunUntil([&] { return Evaluate(scrolled->Browser(), "String(scrollY)") == "700"; }, "the scroll"));

  TTabSheet* front = Window().OpenTab(server.Url("/title?t=front"), "front");
  ASSERT_NE(front, nullptr);
  ASSERT_TRUE(WaitIdle(front->Browser(), "the front page"));

  ASSERT_TRUE(RunUntil([&] { return scrolled->Asleep() && !scrolled->Browser()->HasView(); },
                       "the tab behind to give its view back"));
  EXPECT_EQ(scrolled->Title(), "tall");
  EXPECT_EQ(scrolled->Browser()->LocationURL(), tall);
  // The form and the pinned tab were left behind before the tall one, so they have been due for
  // longer. That they are awake comes from the exceptions, not from too short a wait.
  for (TTabSheet* awake : {form, pinned, front}) {
    EXPECT_FALSE(awake->Asleep()) << awake->Caption();
    EXPECT_TRUE(awake->Browser()->HasView()) << awake->Caption();
  }

  ClickTab(Window().Tabs().IndexOf(scrolled));
  TWebbrowser* woken = scrolled->Browser();
  ASSERT_TRUE(RunUntil([&] { return woken->Document() && !woken->LoadUnderWay() && woken->LocationURL() == tall; },
                       "the page to come back"));
  EXPECT_FALSE(scrolled->Asleep());
  // The scroll position is waited for on its own, as it may be restored only after the load is
  // over.
  EXPECT_TRUE(RunUntil([&] { return Evaluate(woken, "String(scrollY)") == "700"; }, "the page where it was"));
  EXPECT_EQ(Evaluate(form->Browser(), "field.value"), "你好 typed");
}

}  // namespace
}  // namespace velnor::testing
