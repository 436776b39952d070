// Closing a tab or the window on a page that holds typed work: the page's
// leave-page question comes first, and only the person's answer closes it.
#include <string>

#include "platform/process/application.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// A form that asks before its typed text is thrown away.
constexpr const char* kFormPage =
    "<title>form</title><style>body{margin:0} textarea{width:300px;height:80px}</style><textarea id=work>"
    "</textarea><script>addEventListener('beforeunload', e => { if (work.value) { e.preventDefault(); "
    "e.returnValue = ''; } });</script>";

class ClosingTest : public MainWindowTest {
 protected:
  // Tabs: the first, the form with `typed` in it, and another page in front
  // of it when `behind`.
  TWebbrowser* OpenFormWithWork(const std::string& typed, bool behind = false) {
    server.AddPage("/form", kFormPage);
    Start();
    Window().OpenTab(server.Url("/form"), "form");
    TWebbrowser* form = BrowserOfTab(1);
    Click(OnScreen(GTK_WIDGET(form->View()), 40, 30));
    TypeText(typed);
    EXPECT_TRUE(RunUntil([&] { return Evaluate(form, "work.value") == typed; }, "the typed work"));
    if (behind) Window().OpenTab(server.Url("/title?t=other"), "other");
    return form;
  }
  bool Asks(BrowserControl* page) {
    return RunUntil([&] { return page->RequestBar().Asking() && page->RequestBar().get_mapped(); },
                    "the leave-page question");
  }
  void Answer(BrowserControl* page, bool leave) {
    Click(leave ? page->RequestBar().OkButton() : page->RequestBar().CancelButton());
  }
};

TEST_F(ClosingTest, ClosingATabWithTypedWorkAsksAndStayingKeepsTheTabAndTheWork) {
  TWebbrowser* form = OpenFormWithWork("my work");
  const struct {
    const char* way;
    std::function<void()> close;
  } ways[] = {
      {"Ctrl+W", [] { PressKey(GDK_KEY_w, GDK_CONTROL_MASK); }},
      {"the close glyph",
       [&] {
         const Gdk::Rectangle tab = Window().TabRect(1);
         Click(OnScreen(Window().PageControl, tab.get_x() + tab.get_width() - 10, tab.get_y() + tab.get_height() / 2));
       }},
      {"a middle click",
       [&] {
         const Gdk::Rectangle tab = Window().TabRect(1);
         Click(OnScreen(Window().PageControl, tab.get_x() + 6, tab.get_y() + tab.get_height() / 2), 2);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    way.close();
    ASSERT_TRUE(Asks(form));
    EXPECT_EQ(form->RequestBar().CancelButton().get_label(), "留下");
    Answer(form, false);
    EXPECT_TRUE(RunUntil([&] { return !form->RequestBar().Asking(); }, "the question to go"));
    EXPECT_EQ(Window().Tabs().Count(), 2);
    EXPECT_EQ(Evaluate(form, "work.value"), "my work");
  }
  // Leaving closes it.
  WeakRef<TWebbrowser> watched(form);
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  ASSERT_TRUE(Asks(form));
  Answer(form, true);
  EXPECT_TRUE(RunUntil([&] { return !watched; }, "the tab to close"));
  EXPECT_EQ(Window().Tabs().Count(), 1);
}

TEST_F(ClosingTest, ATabWithNothingTypedClosesAtOnce) {
  server.AddPage("/form", kFormPage);
  Start();
  Window().OpenTab(server.Url("/form"), "form");
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 1; }, "the tab to close without a question"));
}

TEST_F(ClosingTest, TheWindowsCloseButtonAsksForTheTabBehindAndStayingKeepsEverything) {
  TWebbrowser* form = OpenFormWithWork("draft", /*behind=*/true);
  ASSERT_EQ(Window().Tabs().ActiveIndex(), 2);
  CloseFromTitleBar(Window());
  ASSERT_TRUE(Asks(form));
  // The tab that asks comes to the front, where its question is seen.
  EXPECT_EQ(Window().CurrentBrowser(), form);
  Answer(form, false);
  EXPECT_TRUE(RunUntil([&] { return !form->RequestBar().Asking(); }, "the question to go"));
  EXPECT_TRUE(Window().get_visible());
  EXPECT_FALSE(Application::Instance().Terminated());
  EXPECT_EQ(Window().Tabs().Count(), 3);
  EXPECT_EQ(Evaluate(form, "work.value"), "draft");

  // Asked again and left, the run ends.
  CloseFromTitleBar(Window());
  ASSERT_TRUE(Asks(form));
  Answer(form, true);
  EXPECT_TRUE(RunUntil([] { return Application::Instance().Terminated(); }, "the run to end"));
  EXPECT_FALSE(Window().get_visible());
}

TEST_F(ClosingTest, APageThatCannotAnswerDoesNotKeepItsTab) {
  // It would ask before leaving, but its script never returns to ask.
  server.AddPage("/stuck",
                 "<title>stuck</title><button onclick='for (;;) {}' style='width:200px;height:60px'>"
                 "hold</button><script>onbeforeunload = e => { e.preventDefault(); e.returnValue = '' }"
                 "</script>");
  Start();
  Window().OpenTab(server.Url("/stuck"), "stuck");
  WebKitWebView* view = BrowserOfTab(1)->View();
  Click(OnScreen(GTK_WIDGET(view), 40, 30));  // its script never returns
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_get_is_web_process_responsive(view); },
                       "the engine to find the page stuck"));
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 1; }, "the stuck page's tab to close"));
}

}  // namespace
}  // namespace velnor::testing
