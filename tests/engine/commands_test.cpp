// The "工具" menu, F5, and error windows taking the activation.
#include <gtkmm/window.h>

#include <chrono>
#include <memory>

#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/failures.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/windows/browser_windows.h"
#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/source_window.h"

namespace velnor::testing {
namespace {

// Drives the main window with clicks and key presses and checks which browser a command reaches.
// Each test calls Start() before it touches Window(); tab 0 then holds WebBrowser1, and a tab
// opened next is tab 1 and in front. A browser's Windows() stays null until a find or source
// window is asked of it, so the tests read it to tell which tab a command went to. Failures gather
// in the shared ReportedFailures() list, which has to be emptied before it is counted.
class CommandsTest : public MainWindowTest {
 protected:
  Gtk::MenuButton& ToolsButton() { return *Window().ToolBarMenuButtons.at(4); }
  // Opens 工具 with a click on its tool-bar button and clicks `item` in it.
  void ChooseFromTools(Gtk::MenuItem& item) {
    // The button is found by position, so its label is checked first: a reordered tool bar fails
    // here instead of clicking in another menu. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    ASSERT_EQ(ToolsButton().get_label(), "工具");
    ASSERT_TRUE(OpenToolBarMenu(ToolsButton(), Window().Extras1.Submenu));
    ClickItem(item);
    // An open GTK menu grabs the pointer and keyboard, so input sent before it is unmapped would
    // go to the menu.
    EXPECT_TRUE(RunUntil([&] { return !Window().Extras1.Submenu.get_mapped(); }, "the 工具 menu to close"));
  }
};

TEST_F(CommandsTest, TheToolsMenuOffersInternetOptionsOnlyWhenTheTabInFrontShowsADocument) {
  Start();
  Window().OpenTab("", "");  // a tab that shows nothing yet
  ASSERT_TRUE(OpenToolBarMenu(ToolsButton(), Window().Extras1.Submenu));
  EXPECT_FALSE(Window().InternetOptions1.get_sensitive());
  EXPECT_TRUE(CloseMenus(Window().Extras1.Submenu));
  ClickTab(0);
  // The menu is opened afresh after the tab switch, so the item's state is read for the tab now in
  // front.
  ASSERT_TRUE(OpenToolBarMenu(ToolsButton(), Window().Extras1.Submenu));
  EXPECT_TRUE(Window().InternetOptions1.get_sensitive());
  EXPECT_TRUE(CloseMenus(Window().Extras1.Submenu));
}

TEST_F(CommandsTest, ChoosingFindTextInTheToolsMenuOpensTheFindDialogOfThePageInFront) {
  Start();
  Window().OpenTab(server.Url("/title?t=second"), "second");
  ChooseFromTools(Window().N9);
  // Windows() is tested before Find() because it is null until the command has run.
  ASSERT_TRUE(
      RunUntil([&] { return BrowserOfTab(1)->Windows() && BrowserOfTab(1)->Windows()->Find(); }, "the find dialog"));
  EXPECT_TRUE(BrowserOfTab(1)->Windows()->Find()->get_visible());
  // Still null, so the command did not reach the first tab's browser as well.
  EXPECT_EQ(Window().WebBrowser1->Windows(), nullptr);
}

TEST_F(CommandsTest, ChoosingTheSourceInTheToolsMenuShowsThePageInFront) {
  Start();
  Window().OpenTab(server.Url("/title?t=source"), "source");
  ChooseFromTools(Window().ViewSource1);
  ASSERT_TRUE(RunUntil([&] { return BrowserOfTab(1)->Windows() && BrowserOfTab(1)->Windows()->Source(); },
                       "the source window"));
  EXPECT_TRUE(BrowserOfTab(1)->Windows()->Source()->get_visible());
  EXPECT_EQ(Window().WebBrowser1->Windows(), nullptr);
}

TEST_F(MainWindowTest, EscapeClosesTheFindDialogAndTheSourceWindowAndCtrlWTheSourceWindowAlone) {
  Start();
  Window().OpenTabs({server.Url("/title?t=page")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the page");
  // Opens one of the page's windows with `open`, and closes it with a key.
  const auto open_then_close = [&](const std::function<Gtk::Window*()>& open, guint keyval, GdkModifierType held,
                                   const std::string& what) {
    SCOPED_TRACE(what);
    // The previous round closed a window, and a key sent before the main window is ready again
    // could miss it.
    ASSERT_TRUE(WaitUntilReady(Window(), "the main window"));
    Gtk::Window* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntilReady(*window, what));
    PressKey(keyval, held);
    // The pointer is read after the close, so the window object must outlive being closed: closing
    // has to hide it, not destroy it.
    EXPECT_TRUE(RunUntil([&] { return !window->get_visible(); }, what + " to close"));
  };
  const auto find = [&]() -> Gtk::Window* {
    RunUntil([&] { return page->Windows() && page->Windows()->Find(); }, "the find dialog");
    // After a wait that ran out this gives null, which the ASSERT_NE in open_then_close turns into
    // a failure.
    return page->Windows() ? page->Windows()->Find() : nullptr;
  };
  const auto source = [&]() -> Gtk::Window* {
    RunUntil([&] { return page->Windows() && page->Windows()->Source(); }, "the source window");
    return page->Windows() ? page->Windows()->Source() : nullptr;
  };
  // C++ does not convert a plain 0 to an enum, hence the cast for "no modifier held".
  const auto none = static_cast<GdkModifierType>(0);
  open_then_close(
      [&] {
        PressKey(GDK_KEY_f, GDK_CONTROL_MASK);
        return find();
      },
      GDK_KEY_Escape, none, "the find dialog from Ctrl+F");
  open_then_close(
      [&] {
        PressKey(GDK_KEY_u, GDK_CONTROL_MASK);
        return source();
      },
      GDK_KEY_Escape, none, "the source window from Ctrl+U");
  open_then_close(
      [&] {
        PressKey(GDK_KEY_u, GDK_CONTROL_MASK);
        return source();
      },
      GDK_KEY_w, GDK_CONTROL_MASK, "the source window closed with Ctrl+W");
  // Ctrl+W went to the source window only: the tab is still there.
  EXPECT_EQ(Window().Tabs().Count(), 2);
  // From the menu, clicked.
  Gtk::MenuButton* tools = Window().ToolBarMenuButtons.at(4);
  ASSERT_EQ(tools->get_label(), "工具");
  const auto from_menu = [&](Gtk::MenuItem& item, const std::function<Gtk::Window*()>& opened) {
    // `opened` is copied because it is bound to a temporary std::function made from `find` or
    // `source`; the menu item belongs to the window and can stay a reference.
    return [&, opened] {
      Click(*tools);
      RunUntil([&] { return Window().Extras1.Submenu.get_mapped(); }, "the 工具 menu to open");
      Click(item);
      return opened();
    };
  };
  open_then_close(from_menu(Window().N9, find), GDK_KEY_Escape, none, "the find dialog from the menu");
  open_then_close(from_menu(Window().ViewSource1, source), GDK_KEY_Escape, none, "the source window from the menu");
  EXPECT_EQ(Window().Tabs().Count(), 2);
}

TEST_F(MainWindowTest, F5RefreshesTheActiveBrowserAndTheKeyGoesOn) {
  Start();
  Window().OpenTab(server.Url("/title?t=f5"), "f5");
  const int before = server.Hits("/title");
  // The focus is put in the address field, so that F5 is tried while a text entry has the
  // keyboard.
  Click(*Window().CmbURL.get_entry());
  ASSERT_TRUE(Window().CmbURL.get_entry()->has_focus());
  // False means the key is not consumed, though the refresh has been started.
  EXPECT_FALSE(Window().FormShortCut(GDK_KEY_F5));
  RunUntil([&] { return server.Hits("/title") > before; }, "the refresh");
  PressKey(GDK_KEY_F5);
  // The direct call accounts for one hit, so the key must bring another: with `before` at 1, the
  // first wait ends at 2 and this one at 3.
  RunUntil([&] { return server.Hits("/title") > before + 1; }, "the refresh from the key");
}

TEST_F(CommandsTest, ABrowserThatIsGoneIsNeverUsed) {
  Start();
  {
    auto gone = std::make_unique<TWebbrowser>(Window());
    // FActiveBrowser does not own the browser; the unique_ptr destroys it at the end of this
    // block.
    Window().FActiveBrowser = gone.get();
  }
  // The reference knows its browser is gone; F5 finds nothing to refresh.
  EXPECT_EQ(Window().FActiveBrowser.get(), nullptr);
  EXPECT_FALSE(Window().FormShortCut(GDK_KEY_F5));
  // The source command has no browser to read and says so.
  ReportedFailures().clear();
  ChooseFromTools(Window().ViewSource1);
  EXPECT_TRUE(RunUntil([] { return ReportedFailures().size() == 1u; }, "the failure to be said"));
  // The source command did not fall back to the first tab. This also makes the next wait
  // meaningful, as it starts from null.
  EXPECT_EQ(Window().WebBrowser1->Windows(), nullptr);
  // The find command uses the tab in front, here the first.
  ChooseFromTools(Window().N9);
  EXPECT_TRUE(RunUntil([&] { return Window().WebBrowser1->Windows() != nullptr; }, "the first tab's find dialog"));
  // The count is still 1, so the find command reported no failure.
  EXPECT_EQ(ReportedFailures().size(), 1u);
}

TEST_F(MainWindowTest, F1DoesNotOpenTheDemonstrationPage) {
  Start();
  bool opened = false;
  Window().MnDemo.signal_activate().connect([&] { opened = true; });
  PressKey(GDK_KEY_F1);
  // There is no event to wait for when nothing should happen, so the loop runs for a fixed time in
  // which an activation would show.
  RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(opened);
}

TEST_F(MainWindowTest, OnlyOwnWindowsTitledAsBrowserErrorsAreClosedOnActivation) {
  Start();
  Gtk::Window error_box;
  // The two titles begin alike and differ in the ending, so the shared beginning alone must not
  // get a window closed.
  error_box.set_title("Internet Explorer 脚本错误");
  error_box.show();
  Gtk::Window other_box;
  other_box.set_title("Internet Explorer");
  other_box.show();
  // Called directly with the main window inactive and the window that took the activation, so the
  // result does not hang on the window manager.
  Window().ActivationChanged(false, &other_box);
  EXPECT_TRUE(other_box.get_visible());
  Window().ActivationChanged(false, &error_box);
  EXPECT_FALSE(error_box.get_visible());
  Window().ActivationChanged(true, &other_box);  // the main window itself going active does nothing
  EXPECT_TRUE(other_box.get_visible());
}

}  // namespace
}  // namespace velnor::testing
