// Web pages running without the sandbox is said where the user and a screen
// reader find it: in the status bar and in the About box. With the sandbox,
// nothing is said. The sandbox is decided once per process, when the engine
// starts: each test needs a process of its own (as ctest runs them).
#include <atk/atk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "about/about_box.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/web_context.h"

namespace velnor::testing {
namespace {

constexpr char kNotice[] = "网页在没有沙箱保护的情况下运行";

std::string AccessibleName(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
  return name ? name : "";
}

class SandboxNoticeTest : public MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    ::unsetenv("VELNOR_FAIL_SANDBOX_TRIAL");  // programs that later tests start
  }

  // 帮助 › 关于, as a person opens it; the box once on the screen.
  TFrmVersion* ShowAbout() {
    Gtk::MenuButton& help = *Window().ToolBarMenuButtons.at(5);
    EXPECT_EQ(help.get_label(), "帮助");
    if (!OpenToolBarMenu(help, Window().MnHelp.Submenu)) return nullptr;
    ClickItem(Window().VumoAbout);
    if (!RunUntil([] { return FrmVersion() != nullptr; }, "the About box")) return nullptr;
    return WaitUntilReady(*FrmVersion(), "the About box") ? FrmVersion() : nullptr;
  }
};

TEST_F(SandboxNoticeTest, PagesWithoutTheSandboxAreSaidToRunWithoutIt) {
  ::setenv("VELNOR_FAIL_SANDBOX_TRIAL", "1", 1);
  ASSERT_FALSE(WebSandboxEnabled()) << "the engine started before the test: run this test in a process of its own";
  Start();
  Gtk::Label& status = Window().StatusBar1.Notice();
  EXPECT_TRUE(status.get_mapped());
  EXPECT_EQ(status.get_text(), kNotice);
  EXPECT_EQ(AccessibleName(status), kNotice);
  // Page texts in the panel beside it do not take it away.
  Window().StatusBar1.SetPanelText("完毕");
  EXPECT_EQ(status.get_text(), kNotice);

  TFrmVersion* about = ShowAbout();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->LblNotice().get_mapped());
  EXPECT_EQ(about->LblNotice().get_text(), kNotice);
  EXPECT_EQ(AccessibleName(about->LblNotice()), kNotice);
}

TEST_F(SandboxNoticeTest, PagesInTheSandboxAreNotRemarkedOn) {
  ::unsetenv("VELNOR_FAIL_SANDBOX_TRIAL");
  if (!WebSandboxEnabled()) GTEST_SKIP() << "the sandbox cannot be set up on this machine";
  Start();
  EXPECT_FALSE(Window().StatusBar1.Notice().get_visible());
  EXPECT_EQ(Window().StatusBar1.Notice().get_text(), "");
  TFrmVersion* about = ShowAbout();
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(about->LblNotice().get_visible());
  EXPECT_EQ(about->LblNotice().get_text(), "");
}

}  // namespace
}  // namespace velnor::testing
