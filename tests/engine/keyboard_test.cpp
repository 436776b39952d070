// The keyboard shortcuts in the window: tabs, the address box, zoom; and a
// page that uses a key itself keeps it.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using KeyboardTest = MainWindowTest;

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;

TEST_F(KeyboardTest, TabKeysMoveCloseReopenAndOpenTabs) {
  Start();
  const std::string a = server.Url("/title?t=a");
  const std::string b = server.Url("/title?t=b");
  Window().OpenTabs({a, b});
  WaitIdle(BrowserOfTab(1), "page a");
  WaitIdle(BrowserOfTab(2), "page b");
  struct Step {
    guint keyval;
    unsigned modifiers;
    int active_after;
    int count_after;
  };
  const Step steps[] = {
      {GDK_KEY_Page_Up, kCtrl, 1, 3},    {GDK_KEY_Tab, kCtrl, 2, 3},
      {GDK_KEY_Tab, kCtrl, 0, 3},        {GDK_KEY_ISO_Left_Tab, kCtrl | kShift, 2, 3},
      {GDK_KEY_1, kAlt, 0, 3},           {GDK_KEY_9, kAlt, 2, 3},
      {GDK_KEY_2, kAlt, 1, 3},           {GDK_KEY_8, kAlt, 1, 3},
      {GDK_KEY_Page_Down, kCtrl, 2, 3},  {GDK_KEY_w, kCtrl, 1, 2},
      {GDK_KEY_T, kCtrl | kShift, 2, 3},
  };
  // A key typed while a page has the focus reaches the window once the page
  // has said it does not want it: waited for.
  const auto press = [&](guint keyval, unsigned modifiers, int active_after, int count_after) {
    PressKey(keyval, static_cast<GdkModifierType>(modifiers));
    EXPECT_TRUE(RunUntil(
        [&] { return Window().Tabs().ActiveIndex() == active_after && Window().Tabs().Count() == count_after; },
        std::string("the window to act on ") + gdk_keyval_name(keyval)));
  };
  for (const Step& step : steps) press(step.keyval, step.modifiers, step.active_after, step.count_after);
  // The reopened tab has the closed one's address, and the window follows it.
  EXPECT_EQ(BrowserOfTab(2)->DisplayAddress(), b);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), b);
  WaitIdle(BrowserOfTab(2), "the reopened page");

  // Ctrl+W on the first tab keeps it, blank.
  press(GDK_KEY_1, kAlt, 0, 3);
  PressKey(GDK_KEY_w, kCtrl);
  EXPECT_TRUE(
      RunUntil([&] { return BrowserOfTab(0)->DisplayAddress() == "about:blank"; }, "the first tab to go blank"));
  EXPECT_EQ(Window().Tabs().Count(), 3);

  // A new tab shows the home page, with the address box ready for typing.
  press(GDK_KEY_t, kCtrl, 1, 4);
  EXPECT_TRUE(Window().CmbURL.get_entry()->is_focus());
}

TEST_F(KeyboardTest, ZoomKeysZoomThePageInFrontAndItsSiteKeepsTheLevel) {
  Start();
  const std::string a = server.Url("/title?t=a");
  Window().OpenTabs({a});
  TWebbrowser* first = BrowserOfTab(1);
  WaitIdle(first, "page a");
  const auto zoom_to = [&](guint keyval, unsigned modifiers, TWebbrowser* browser, double level) {
    PressKey(keyval, static_cast<GdkModifierType>(modifiers));
    EXPECT_TRUE(RunUntil([&] { return Window().ZoomOf(*browser) == level; },
                         std::string("the zoom after ") + gdk_keyval_name(keyval)));
  };
  zoom_to(GDK_KEY_equal, kCtrl, first, 1.1);
  zoom_to(GDK_KEY_plus, kCtrl | kShift, first, 1.25);
  EXPECT_EQ(Window().StatusBar1.PanelText(), "缩放：125%");
  zoom_to(GDK_KEY_minus, kCtrl, first, 1.1);
  // Another page of the same site opens at the site's level.
  Window().OpenTabs({server.Url("/title?t=same-site")});
  TWebbrowser* second = BrowserOfTab(2);
  WaitIdle(second, "another page of the site");
  EXPECT_DOUBLE_EQ(Window().ZoomOf(*second), 1.1);
  zoom_to(GDK_KEY_0, kCtrl, second, 1.0);
  EXPECT_DOUBLE_EQ(Window().ZoomOf(*first), 1.0);
}

TEST_F(KeyboardTest, APageThatUsesAKeyKeepsItAndTheWindowTakesTheOthers) {
  // The page takes Ctrl+L for itself, and tries to take Ctrl+Tab too.
  server.AddPage("/keys", R"(<title>keys</title><input id=box autofocus>
    <script>
      window.seen = [];
      document.addEventListener('keydown', e => {
        if (e.ctrlKey && (e.key === 'l' || e.key === 'Tab')) { e.preventDefault(); window.seen.push(e.key); }
      });
    </script>)");
  Start();
  Window().OpenTabs({server.Url("/keys")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the page with keys");
  Click(OnScreen(GTK_WIDGET(page->View()), 20, 16));  // into the field
  ASSERT_TRUE(
      RunUntil([&] { return Evaluate(page, "document.activeElement.id") == "box"; }, "the field to have focus"));
  PressKey(GDK_KEY_l, kCtrl);
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "window.seen.join()") == "l"; }, "the page to get Ctrl+L"));
  EXPECT_FALSE(Window().CmbURL.get_entry()->is_focus()) << "the page used the key; the window must not";
  // Keys the page does not use come back to the window.
  PressKey(GDK_KEY_equal, kCtrl);
  EXPECT_TRUE(RunUntil([&] { return Window().ZoomOf(*page) > 1.0; }, "the window to take Ctrl+="));
  const int loads = server.Hits("/keys");
  PressKey(GDK_KEY_r, kCtrl);
  EXPECT_TRUE(RunUntil([&] { return server.Hits("/keys") > loads; }, "the window to take Ctrl+R"));
  WaitIdle(page, "the reloaded page");
  Click(OnScreen(GTK_WIDGET(page->View()), 20, 16));
  ASSERT_TRUE(RunUntil([&] { return Evaluate(page, "document.activeElement.id") == "box"; }, "the field's focus"));
  PressKey(GDK_KEY_F6);
  EXPECT_TRUE(RunUntil([&] { return Window().CmbURL.get_entry()->is_focus(); }, "the window to take F6"));
  Click(OnScreen(GTK_WIDGET(page->View()), 20, 16));
  // The tab keys are the browser's, whatever the page does.
  PressKey(GDK_KEY_Tab, kCtrl);
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 0);
}

}  // namespace
}  // namespace velnor::testing
