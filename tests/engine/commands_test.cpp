// The "工具" menu, F5, and error windows taking the activation.
#include <gtkmm/window.h>

#include <chrono>
#include <memory>

#include "tests/fixtures/failures.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/browser_windows.h"
#include "webbrowser/find_dialog.h"

namespace velnor::testing {
namespace {

TEST_F(MainWindowTest, InternetOptionsIsEnabledOnlyWhenTheCurrentTabShowsADocument) {
  Start();
  Window().OpenTab("", "");  // a tab that shows nothing yet
  Window().Extras1.Submenu.show();
  EXPECT_FALSE(Window().InternetOptions1.get_sensitive());
  Window().Extras1.Submenu.hide();
  Window().PageControl.set_current_page(0);
  Window().Extras1.Submenu.show();
  EXPECT_TRUE(Window().InternetOptions1.get_sensitive());
  Window().Extras1.Submenu.hide();
}

TEST_F(MainWindowTest, FindTextSearchesThePageInFront) {
  Start();
  Window().OpenTab(server.Url("/title?t=second"), "second");
  Window().N9.activate();
  ASSERT_NE(BrowserOfTab(1)->Windows(), nullptr);
  EXPECT_TRUE(BrowserOfTab(1)->Windows()->Find()->get_visible());
  EXPECT_EQ(Window().WebBrowser1->Windows(), nullptr);
}

TEST_F(MainWindowTest, ViewSourceShowsTheActiveBrowsersPage) {
  Start();
  Window().OpenTab(server.Url("/title?t=source"), "source");
  Window().ViewSource1.activate();
  ASSERT_NE(BrowserOfTab(1)->Windows(), nullptr);
  EXPECT_NE(BrowserOfTab(1)->Windows()->Source(), nullptr);
}

TEST_F(MainWindowTest, F5RefreshesTheActiveBrowserAndTheKeyGoesOn) {
  Start();
  Window().OpenTab(server.Url("/title?t=f5"), "f5");
  const int before = server.Hits("/title");
  Window().CmbURL.get_entry()->grab_focus();
  EXPECT_FALSE(Window().FormShortCut(GDK_KEY_F5));
  RunUntil([&] { return server.Hits("/title") > before; }, "the refresh");
  PressKey(GDK_KEY_F5);
  RunUntil([&] { return server.Hits("/title") > before + 1; }, "the refresh from the key");
}

TEST_F(MainWindowTest, ABrowserThatIsGoneIsNeverUsed) {
  Start();
  {
    auto gone = std::make_unique<TWebbrowser>(Window());
    Window().FActiveBrowser = gone.get();
  }
  // The reference knows its browser is gone; F5 finds nothing to refresh.
  EXPECT_EQ(Window().FActiveBrowser.get(), nullptr);
  EXPECT_FALSE(Window().FormShortCut(GDK_KEY_F5));
  // The source command has no browser to read and says so.
  ReportedFailures().clear();
  Window().ViewSource1.activate();
  EXPECT_EQ(ReportedFailures().size(), 1u);
  // The find command uses the tab in front, here the first.
  Window().N9.activate();
  EXPECT_NE(Window().WebBrowser1->Windows(), nullptr);
}

TEST_F(MainWindowTest, F1DoesNotOpenTheDemonstrationPage) {
  Start();
  bool opened = false;
  Window().MnDemo.signal_activate().connect([&] { opened = true; });
  PressKey(GDK_KEY_F1);
  RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(opened);
}

TEST_F(MainWindowTest, OnlyOwnWindowsTitledAsBrowserErrorsAreClosedOnActivation) {
  Start();
  Gtk::Window error_box;
  error_box.set_title("Internet Explorer 脚本错误");
  error_box.show();
  Gtk::Window other_box;
  other_box.set_title("Internet Explorer");
  other_box.show();
  Window().ActivationChanged(false, &other_box);
  EXPECT_TRUE(other_box.get_visible());
  Window().ActivationChanged(false, &error_box);
  EXPECT_FALSE(error_box.get_visible());
  Window().ActivationChanged(true, &other_box);  // the main window itself going active does nothing
  EXPECT_TRUE(other_box.get_visible());
}

}  // namespace
}  // namespace velnor::testing
