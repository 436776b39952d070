// An address on a port that browsers refuse says so in its tab, in Chinese,
// with the address kept, whether it was typed or a link was followed.
#include <gtest/gtest.h>

#include "platform/profile/history_store.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using ErrorPagesTest = MainWindowTest;

constexpr const char* kRefusedTitle = "此地址使用的端口被限制";

TEST_F(ErrorPagesTest, ATypedAddressOnARefusedPortSaysWhyAndKeepsTheAddress) {
  Start();
  const std::string typed = "http://127.0.0.1:25/mail";
  PressKey(GDK_KEY_l, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return Window().CmbURL.get_entry()->is_focus(); }, "the address box"));
  TypeText(typed);
  PressKey(GDK_KEY_Return);
  // The blank first tab holds nothing yet: it takes the page.
  TWebbrowser* tab = BrowserOfTab(0);
  ASSERT_TRUE(RunUntil([&] { return !tab->Busy() && Evaluate(tab, "document.title") == kRefusedTitle; },
                       "the page saying the port is refused"));
  EXPECT_NE(Evaluate(tab, "document.getElementById('why').textContent").find("端口 25"), std::string::npos);
  EXPECT_EQ(Evaluate(tab, "String(document.getElementById('retry'))"), "null");
  EXPECT_EQ(tab->LocationURL(), typed);
  EXPECT_EQ(tab->DisplayAddress(), typed);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), typed);
  EXPECT_TRUE(platform::HistoryStore::Default()->Suggest("mail", 8).empty());
  // Loading it again says the same (the title changed meanwhile tells the
  // reloaded page from the one before).
  ASSERT_EQ(Evaluate(tab, "document.title = 'before', document.title"), "before");
  PressKey(GDK_KEY_F5);
  EXPECT_TRUE(
      RunUntil([&] { return !tab->Busy() && Evaluate(tab, "document.title") == kRefusedTitle; }, "the page again"));
  EXPECT_EQ(tab->LocationURL(), typed);
}

TEST_F(ErrorPagesTest, ALinkToARefusedPortSaysWhyInItsTabOrInANewOne) {
  const std::string discard = "http://127.0.0.1:9/discard";
  const std::string irc = "http://127.0.0.1:6667/chat";
  server.AddPage("/links",
                 "<title>links</title><body style='margin:0'>"
                 "<a href='" +
                     discard +
                     "' style='display:block;height:60px'>discard</a>"
                     "<a href='" +
                     irc +
                     "' style='display:block;height:60px'>chat</a>"
                     "<a href='" +
                     discard +
                     "' onclick='event.preventDefault()'"
                     " style='display:block;height:60px'>handled by the page</a>");
  Start();
  Window().OpenTabs({server.Url("/links")});
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(WaitIdle(page, "the page of links"));
  GtkWidget* view = GTK_WIDGET(page->View());

  // A link the page keeps for itself stays the page's.
  Click(OnScreen(view, 50, 150));
  // Once the page's turns after the click have run, and what they said has come.
  Evaluate(page, "window.turned = false; setTimeout(() => { window.turned = true; }, 0), 'later'");
  ASSERT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.turned)") == "true"; }, "the click's turn"));
  EXPECT_EQ(page->LocationURL(), server.Url("/links"));
  EXPECT_EQ(Evaluate(page, "document.title"), "links");

  // Ctrl and a click: a new tab that says why.
  Click(OnScreen(view, 50, 90), 1, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the link's new tab"));
  TWebbrowser* behind = BrowserOfTab(2);
  ASSERT_TRUE(RunUntil([&] { return !behind->Busy() && behind->LocationURL() == irc; }, "the new tab's page"));
  EXPECT_EQ(Evaluate(behind, "document.title"), kRefusedTitle);
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 1);

  // A plain click: this tab says why, with the link's address in the box.
  Click(OnScreen(view, 50, 30));
  ASSERT_TRUE(RunUntil([&] { return !page->Busy() && Evaluate(page, "document.title") == kRefusedTitle; },
                       "the tab saying the port is refused"));
  EXPECT_EQ(page->LocationURL(), discard);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), discard);
  EXPECT_NE(Evaluate(page, "document.getElementById('why').textContent").find("端口 9"), std::string::npos);
  // The back button goes to the page of links.
  Click(Window().btnBack);
  EXPECT_TRUE(RunUntil([&] { return !page->Busy() && page->LocationURL() == server.Url("/links"); }, "back"));
}

}  // namespace
}  // namespace velnor::testing
