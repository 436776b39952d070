// What a person does on the tab strip with the mouse, through the display
// server: clicks, the close glyph, middle and double clicks, the right
// button, the wheel, dragging, hovering.
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

#include "main/browser_text.h"
#include "main/session_keeper.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/temp_home.h"

namespace velnor::testing {
namespace {

class TabStripTest : public MainWindowTest {
 protected:
  // Tabs "one", "two", "three" after the first, the last in front.
  void OpenThree() {
    Start();
    Window().OpenTab(server.Url("/title?t=one"), "one");
    Window().OpenTab(server.Url("/title?t=two"), "two");
    Window().OpenTab(server.Url("/title?t=three"), "three");
    RunUntil([&] { return TabCaption(3) == TabCaptionFromTitle("three") && Window().TabRect(3).get_width() > 40; },
             "the tabs to be laid out with their titles");
    Settle();
  }
  // A point on tab `index`: `from_left` pixels in, or `from_right` pixels
  // left of its right edge when from_left is negative.
  ScreenPoint OnTab(int index, int from_left, int from_right = 0) {
    const Gdk::Rectangle tab = Window().TabRect(index);
    const int x = from_left >= 0 ? tab.get_x() + from_left : tab.get_x() + tab.get_width() - from_right;
    return OnScreen(Window().PageControl, x, tab.get_y() + tab.get_height() / 2);
  }
  ScreenPoint OnCaption(int index) { return OnTab(index, 6); }
  ScreenPoint OnCloseGlyph(int index) { return OnTab(index, -1, 10); }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    captions.reserve(Window().Tabs().Count());
    for (int i = 0; i < Window().Tabs().Count(); ++i) captions.push_back(TabCaption(i));
    return captions;
  }
};

TEST_F(TabStripTest, ClickingATabsCaptionBringsItToTheFrontWithItsOwnState) {
  OpenThree();
  Click(OnCaption(1));
  EXPECT_EQ(Window().PageControl.get_current_page(), 1);
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(1));
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/title?t=one"));
  EXPECT_EQ(Window().get_title(), "one - Velnor浏览器");
  // The keyboard goes to the page, as after any switch.
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(BrowserOfTab(1)->View())); },
                       "the page of the clicked tab to take the keyboard"));
  EXPECT_EQ(Window().Tabs().Count(), 4);
}

TEST_F(TabStripTest, PressingATabsCloseGlyphClosesThatTabOnly) {
  OpenThree();
  TWebbrowser* front = BrowserOfTab(3);
  Click(OnCloseGlyph(1));
  EXPECT_EQ(Captions(), (std::vector<std::string>{TabCaption(0), "two   ", "three   "}));
  EXPECT_EQ(Window().CurrentBrowser(), front);  // the tab in front stays in front
}

TEST_F(TabStripTest, MiddleClickingATabClosesItAndLeavesTheFrontTabInFront) {
  OpenThree();
  TWebbrowser* front = BrowserOfTab(3);
  Click(OnCaption(1), 2);
  EXPECT_EQ(Captions(), (std::vector<std::string>{TabCaption(0), "two   ", "three   "}));
  EXPECT_EQ(Window().CurrentBrowser(), front);
}

TEST_F(TabStripTest, DoubleClickingATabClosesThatOneTab) {
  OpenThree();
  DoubleClick(OnCaption(2));
  EXPECT_EQ(Captions(), (std::vector<std::string>{TabCaption(0), "one   ", "three   "}));
  // Its first click brought it to the front; the tab before it takes its place.
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(1));

  // A double click that starts on a close glyph closes that one tab only:
  // the second click lands on the tab that moved under the pointer.
  DoubleClick(OnCloseGlyph(1));
  EXPECT_EQ(Captions(), (std::vector<std::string>{TabCaption(0), "three   "}));
}

TEST_F(TabStripTest, ARightPressOpensTheStripsOrTheTabsMenuAndClosesNothing) {
  OpenThree();
  Click(OnCaption(1));
  const Gdk::Rectangle last = Window().TabRect(3);
  const auto strip_menu = [&] { return Window().PmApp.get_visible(); };
  const auto tab_menu = [&] { return Window().TabMenu() && Window().TabMenu()->get_visible(); };
  const struct {
    ScreenPoint at;
    bool on_tab;
    const char* where;
  } presses[] = {
      {OnScreen(Window().PageControl, last.get_x() + last.get_width() + 40, last.get_y() + last.get_height() / 2),
       false, "empty strip space"},
      {OnCloseGlyph(3), true, "a close glyph"},
      {OnCaption(3), true, "a caption"},
  };
  for (const auto& press : presses) {
    Click(press.at, 3);
    EXPECT_TRUE(RunUntil(press.on_tab ? std::function<bool()>(tab_menu) : std::function<bool()>(strip_menu),
                         std::string("the menu on ") + press.where));
    EXPECT_FALSE(press.on_tab ? strip_menu() : tab_menu()) << press.where;
    EXPECT_EQ(Window().Tabs().Count(), 4) << press.where;
    EXPECT_EQ(Window().PageControl.get_current_page(), 1) << press.where;
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(RunUntil([&] { return !strip_menu() && !tab_menu(); }, "the menu to close"));
  }
}

TEST_F(TabStripTest, TurningTheWheelOverTheStripGoesThroughTheTabs) {
  OpenThree();
  Scroll(OnCaption(2), 1);
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(2));
  Scroll(OnCaption(2), 1);
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(1));
  Scroll(OnCaption(2), -2);
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(3));
  Scroll(OnCaption(2), -1);  // past the last tab: nothing more
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(3));
  EXPECT_EQ(Window().get_title(), "three - Velnor浏览器");
}

TEST_F(TabStripTest, DraggingATabMovesItAndTheKeptSessionAndAltNumbersFollow) {
  const auto folder = UseTemporaryHome() / "dragged-session";
  std::filesystem::create_directories(folder);
  OpenThree();
  Window().KeepSession(folder, BeginSession(folder, false));
  TWebbrowser* one = BrowserOfTab(1);
  const Gdk::Rectangle last = Window().TabRect(3);
  Drag(OnCaption(1),
       OnScreen(Window().PageControl, last.get_x() + last.get_width() - 4, last.get_y() + last.get_height() / 2));
  EXPECT_TRUE(RunUntil([&] { return BrowserOfTab(3) == one; }, "the dragged tab to land last"));
  EXPECT_EQ(Captions(), (std::vector<std::string>{TabCaption(0), "two   ", "three   ", "one   "}));
  EXPECT_EQ(Window().PageControl.page_num(*Window().SheetOfTab(3)), 3);  // the notebook shows the new order
  const std::vector<std::string> moved = {"about:blank", server.Url("/title?t=two"), server.Url("/title?t=three"),
                                          server.Url("/title?t=one")};
  EXPECT_TRUE(RunUntil([&] { return Window().SessionTabsNow().addresses == moved; }, "the session in the new order"));
  PressKey(GDK_KEY_4, GDK_MOD1_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().CurrentBrowser() == one; }, "Alt+4 to bring the moved tab"));

  // The first tab stays first: a tab dragged before it lands after it.
  Drag(OnCaption(2), OnTab(0, 2));
  EXPECT_EQ(Window().SheetOfTab(0), Window().TabSheet1);
  EXPECT_EQ(Window().PageControl.page_num(*Window().TabSheet1), 0);
}

// The tooltip a person sees: a shown tooltip window's text.
std::string ShownTooltip() {
  std::string text;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_TOOLTIP)
      continue;
    std::vector<GtkWidget*> todo = {GTK_WIDGET(window)};
    while (!todo.empty()) {
      GtkWidget* widget = todo.back();
      todo.pop_back();
      if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) text = gtk_label_get_text(GTK_LABEL(widget));
      if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next) todo.push_back(GTK_WIDGET(child->data));
        g_list_free(children);
      }
    }
  }
  g_list_free(toplevels);
  return text;
}

TEST_F(TabStripTest, HoveringATabShowsItsWholeTitle) {
  Start();
  server.AddPage("/long", "<title>a title much longer than its tab</title><p>long");
  Window().OpenTab(server.Url("/long"), "long");
  RunUntil([&] { return TabCaption(1) == "a title muc   "; }, "the cut caption");
  Settle();
  MovePointer(OnCaption(1));
  EXPECT_TRUE(
      RunUntil([&] { return ShownTooltip() == "a title much longer than its tab"; }, "the whole title as a tooltip"));
  AtkObject* label = gtk_widget_get_accessible(GTK_WIDGET(Window().SheetOfTab(1)->Label()->gobj()));
  EXPECT_STREQ(atk_object_get_description(label), "a title much longer than its tab");
}

TEST_F(TabStripTest, EveryPageTabReadsItsCaptionToAssistiveTechnology) {
  OpenThree();
  Window().WebBrowser1TitleChange(*BrowserOfTab(2), "a title longer than eleven");
  AtkObject* strip = gtk_widget_get_accessible(GTK_WIDGET(Window().PageControl.gobj()));
  ASSERT_EQ(atk_object_get_n_accessible_children(strip), Window().Tabs().Count());
  for (int i = 0; i < Window().Tabs().Count(); ++i) {
    AtkObject* page_tab = atk_object_ref_accessible_child(strip, i);
    ASSERT_NE(page_tab, nullptr);
    EXPECT_EQ(atk_object_get_role(page_tab), ATK_ROLE_PAGE_TAB);
    const char* name = atk_object_get_name(page_tab);
    EXPECT_EQ(std::string(name ? name : ""), TabCaption(i)) << "tab " << i;
    g_object_unref(page_tab);
  }
  EXPECT_EQ(TabCaption(2), "a title lon   ");
}

TEST_F(TabStripTest, ClickingTheStripsArrowsReachesTabsThatDoNotFit) {
  Start();
  for (int i = 0; i < 40; ++i) Window().OpenTab("", "a tab with a long caption " + std::to_string(i));
  // The last tab is in front, so the strip shows the end of the list.
  RunUntil([&] { return Window().TabRect(40).get_width() > 20 && !Window().SheetOfTab(1)->Label()->get_mapped(); },
           "the strip to scroll to its end");
  Settle();
  const Gdk::Rectangle front = Window().TabRect(40);
  // The backward arrow sits at the start of the strip, the forward arrow at its end.
  Click(OnScreen(Window().PageControl, 4, front.get_y() + front.get_height() / 2));
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(39));
  Click(OnScreen(Window().PageControl, Window().PageControl.get_allocated_width() - 4,
                 front.get_y() + front.get_height() / 2));
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(40));
  EXPECT_EQ(Window().Tabs().Count(), 41);
}

}  // namespace
}  // namespace velnor::testing
