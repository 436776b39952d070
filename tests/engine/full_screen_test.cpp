// A page's full screen (element.requestFullscreen()): the page alone fills
// the window, and the window always comes back.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// A click on the button shows the element full screen; the element holds a
// link to another page. The key H makes the page stop answering.
constexpr const char* kPage = R"HTML(<title>full</title><body style="margin:0">
<button id=go style="display:block;width:100%;height:200px">全屏</button>
<div id=shown style="background:#444">
  <a id=next href="/title?t=next" style="display:block;width:300px;height:200px">下一页</a>
  <a id=elsewhere style="display:block;width:300px;height:200px">另一个网站</a>
</div>
<script>
  elsewhere.href = location.origin.replace('127.0.0.1', 'localhost') + '/title?t=elsewhere';
  go.onclick = () => shown.requestFullscreen();
  document.addEventListener('keydown', e => { if (e.key === 'h') for (;;) {} });
</script>)HTML";

// Pairs two opposite states that the test polls: the page's element filling the window, and the
// window back as it was. Each is judged from several sides at once (GDK's window state, the strips
// and the page or the window's own record), because these can change at different moments.
class FullScreenTest : public MainWindowTest {
 protected:
  // False too while there is no GDK window yet, so it can be polled at any time.
  bool WindowFullScreen() {
    Glib::RefPtr<Gdk::Window> shown = Window().get_window();
    return shown && (shown->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
  }
  // True only when all four are shown. Its negation would hold with just one hidden, so
  // PageFillsTheWindow checks each of them itself.
  bool StripsShown() {
    return Window().ScrollBox1.get_visible() && Window().SbURL.get_visible() && Window().StatusBar1.get_visible() &&
           Window().PageControl.get_show_tabs();
  }
  // Asks the page's own document. An empty answer means nothing is full screen, so the element
  // needs an id to be told apart from none.
  std::string FullScreenElement(BrowserControl* page) {
    return Evaluate(page, "document.fullscreenElement ? document.fullscreenElement.id : ''");
  }
  // The page's element fills the window, and nothing else is in it.
  bool PageFillsTheWindow(TWebbrowser* page) {
    // The script comes last in the chain, so the page is asked only once the window's state,
    // strips and sizes are right.
    GtkWidget* view = GTK_WIDGET(page->View());
    return WindowFullScreen() && !Window().ScrollBox1.get_visible() && !Window().SbURL.get_visible() &&
           !Window().StatusBar1.get_visible() && !Window().PageControl.get_show_tabs() &&
           gtk_widget_get_allocated_width(view) == Window().get_allocated_width() &&
           gtk_widget_get_allocated_height(view) == Window().get_allocated_height() &&
           FullScreenElement(page) == "shown";
  }
  // Also needs the window's own record of a page in full screen to be cleared, not just its looks.
  bool WindowBack() { return !WindowFullScreen() && StripsShown() && !Window().PageFullScreen(); }
};

// Runs one round for each way out: open a fresh tab, enter full screen by a click, leave, then
// check window and page. Each round closes its tab, so the next starts from the same tabs.
TEST_F(FullScreenTest, APageFullScreenEndsWithItsTabEscapeF11AnotherTabOrAnotherPage) {
  enum class End {
    kCloseTab,
    kEscape,
    kF11,
    kCtrlTab,
    kLinkToAnotherPage,
    kLinkToAnotherSite,
    kWindowManager,
    kEscapeOnAPageThatStoppedAnswering
  };
  const struct {
    End end;
    const char* name;
  } ends[] = {{End::kCloseTab, "Ctrl+W"},
              {End::kEscape, "Escape"},
              {End::kF11, "F11"},
              {End::kCtrlTab, "Ctrl+Tab to another tab"},
              {End::kLinkToAnotherPage, "a link to another page"},
              {End::kLinkToAnotherSite, "a link to another site (another web process)"},
              {End::kWindowManager, "the window manager ending the window's full screen"},
              // Last: the page's web process is stuck from then on.
              {End::kEscapeOnAPageThatStoppedAnswering, "Escape on a page that stopped answering"}};
  server.AddPage("/full", kPage);
  Start();
  for (const auto& [end, name] : ends) {
    SCOPED_TRACE(name);
    Window().OpenTabs({server.Url("/full")});
    TWebbrowser* page = Window().CurrentBrowser();
    // Tells later whether the browser still exists without keeping it alive.
    WeakRef<TWebbrowser> watched(page);
    ASSERT_TRUE(WaitIdle(page, "the page"));
    ASSERT_TRUE(WaitUntilReady(Window(), "the main window"));
    // Full screen needs a person's gesture: a real click on the button.
    Click(OnScreen(GTK_WIDGET(page->View()), 100, 100));
    // Without this wait WindowBack could hold before full screen had even begun, and the round
    // would prove nothing.
    ASSERT_TRUE(RunUntil([&] { return PageFillsTheWindow(page); }, "the page's element to fill the window"));
    switch (end) {
      case End::kCloseTab: PressKey(GDK_KEY_w, GDK_CONTROL_MASK); break;
      case End::kEscape: PressKey(GDK_KEY_Escape); break;
      case End::kEscapeOnAPageThatStoppedAnswering:
        PressKey(GDK_KEY_h);
        // Escape must wait until WebKit reports the process as unresponsive; sooner, the page
        // might still take part in leaving.
        ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_get_is_web_process_responsive(page->View()); },
                             "the page to stop answering"));
        PressKey(GDK_KEY_Escape);
        break;
      case End::kF11: PressKey(GDK_KEY_F11); break;
      case End::kCtrlTab: PressKey(GDK_KEY_Tab, GDK_CONTROL_MASK); break;
      // In full screen the links stack from the top, 200 pixels each: y 100 falls in the first (0
      // to 200), y 300 in the second (200 to 400).
      case End::kLinkToAnotherPage: Click(OnScreen(GTK_WIDGET(page->View()), 150, 100)); break;
      case End::kLinkToAnotherSite: Click(OnScreen(GTK_WIDGET(page->View()), 150, 300)); break;
      case End::kWindowManager: gtk_window_unfullscreen(Window().gobj()); break;
    }
    EXPECT_TRUE(RunUntil([&] { return WindowBack(); }, "the window and its strips to come back"));
    if (end == End::kCloseTab) {
      // Closing must destroy the browser, so page may not be used after this.
      EXPECT_FALSE(watched);
      continue;
    }
    // A script would get no answer from the stuck page, so the checks below are skipped.
    if (end == End::kEscapeOnAPageThatStoppedAnswering) {
      Window().CloseTab(*Window().SheetOf(*page));
      continue;
    }
    ASSERT_TRUE(watched);
    // The page was told too: nothing of it stays full screen.
    if (end == End::kLinkToAnotherPage) {
      EXPECT_TRUE(RunUntil([&] { return page->LocationURL() == server.Url("/title?t=next"); }, "the next page"));
    }
    // The same server under another host name, so only the start of the address is compared.
    if (end == End::kLinkToAnotherSite) {
      EXPECT_TRUE(RunUntil([&] { return page->LocationURL().starts_with("http://localhost:"); }, "the other site"));
    }
    EXPECT_TRUE(RunUntil([&] { return FullScreenElement(page).empty(); }, "the page to leave full screen"));
    // Checked again, since the page's own leaving must not disturb the restored window.
    EXPECT_TRUE(WindowBack());
    if (end == End::kCtrlTab) {
      // The page's tab is the last, so Ctrl+Tab wraps round to index 0.
      EXPECT_EQ(Window().Tabs().ActiveIndex(), 0);
    }
    // Found through its browser, as after Ctrl+Tab it is not the current tab.
    Window().CloseTab(*Window().SheetOf(*page));
  }
}

}  // namespace
}  // namespace velnor::testing
