// An address the engine keeps with escapes of another encoding than UTF-8
// (a GBK query, as Chinese sites send) still belongs to its site.
#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using SiteAddressTest = MainWindowTest;

TEST_F(SiteAddressTest, ZoomingAPageWithAGbkQueryZoomsTheOtherPagesOfItsSite) {
  Start();
  const std::string gbk = server.Url("/title?t=gbk&q=%C4%E3%BA%C3");
  Window().OpenTabs({gbk});
  TWebbrowser* first = BrowserOfTab(1);
  WaitIdle(first, "the page with a GBK query");
  ASSERT_NE(first->LocationURL().find("%C4%E3%BA%C3"), std::string::npos) << first->LocationURL();
  PressKey(GDK_KEY_equal, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().ZoomOf(*first) == 1.1; }, "the page to zoom"));
  Window().OpenTabs({server.Url("/title?t=other")});
  TWebbrowser* second = BrowserOfTab(2);
  WaitIdle(second, "another page of the site");
  EXPECT_DOUBLE_EQ(Window().ZoomOf(*second), 1.1);
}

}  // namespace
}  // namespace velnor::testing
