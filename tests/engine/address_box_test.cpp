// The address box as a person uses it with the real keyboard and mouse:
// where a typed address opens, what opens as typed, the first click, an edit
// that a page's own moves leave alone, and addresses that change without a
// load.
#include <string>

#include "main/browser_text.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

class AddressBoxTest : public MainWindowTest {
 protected:
  Gtk::Entry& Box() { return *Window().CmbURL.get_entry(); }
  // Clicks into the box (which selects what it holds) and types `text` over it.
  void TypeAddress(const std::string& text) {
    Click(Box());
    TypeText(text);
  }
  std::pair<int, int> Selection() {
    int start = 0;
    int end = 0;
    Box().get_selection_bounds(start, end);
    return {start, end};
  }
};

TEST_F(AddressBoxTest, CtrlTThenATypedAddressOpensItInTheNewTabOnly) {
  Start();
  PressKey(GDK_KEY_t, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2 && Box().has_focus(); }, "a new tab, ready to type"));
  // The new tab's box is ready for typing: what is typed replaces the address.
  TypeText(server.Url("/title?t=typed"));
  PressKey(GDK_KEY_Return);
  // What the person sees: the new tab named for the typed page.
  ASSERT_TRUE(RunUntil([&] { return TabCaption(1) == TabCaptionFromTitle("typed"); }, "the tab's title"));
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), server.Url("/title?t=typed"));
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(1));

  // A tab that holds a page keeps it: the next address opens a tab of its own.
  TypeAddress(server.Url("/title?t=next"));
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "a tab for the next address"));
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), server.Url("/title?t=typed"));
  EXPECT_TRUE(WaitIdle(BrowserOfTab(2), "the next page"));
}

TEST_F(AddressBoxTest, AnAddressThatTurnsOutADownloadLeavesNoEmptyTab) {
  server.AddPage("/file.bin", std::string(4096, 'x'), "application/octet-stream");
  Start();
  Window().OpenTab(server.Url("/title?t=page"), "page");
  TypeAddress(server.Url("/file.bin"));
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().HasDownloadsWindow(); }, "the download"));
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the tab made for it to go"));
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(1));
  EXPECT_EQ(BrowserOfTab(1)->LocationURL(), server.Url("/title?t=page"));
}

TEST_F(AddressBoxTest, TypedAddressesOfTheEnginesOwnSchemesOpenAsTyped) {
  Start();
  const std::string data = "data:text/html,<title>data page</title><p>hello world";
  TypeAddress(data);
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return Window().WebBrowser1->FTitle == "data page"; }, "the data page"));
  EXPECT_EQ(Evaluate(Window().WebBrowser1, "document.body.textContent"), "hello world");
  EXPECT_EQ(Window().WebBrowser1->LocationURL(), data);
}

TEST_F(AddressBoxTest, TheFirstClickSelectsTheWholeAddressAndTypingReplacesIt) {
  Start();
  Window().OpenTab(server.Url("/title?t=page"), "page");
  const Glib::ustring shown = Box().get_text();
  ASSERT_EQ(shown, server.Url("/title?t=page"));
  // A click in the middle of the address, as a person aims at it.
  Click(OnScreen(Box(), Box().get_allocated_width() / 4.0, Box().get_allocated_height() / 2.0));
  EXPECT_EQ(Selection(), std::make_pair(0, static_cast<int>(shown.size())));
  // A second click places the cursor where it lands.
  Click(OnScreen(Box(), 24, Box().get_allocated_height() / 2.0));
  EXPECT_NE(Selection(), std::make_pair(0, static_cast<int>(shown.size())));
  // Away and back in, the first click selects again.
  Click(OnScreen(GTK_WIDGET(BrowserOfTab(1)->View()), 40, 40));
  Click(OnScreen(Box(), Box().get_allocated_width() / 2.0, Box().get_allocated_height() / 2.0));
  TypeText("abc");
  EXPECT_EQ(Box().get_text(), "abc");
}

TEST_F(AddressBoxTest, WhatThePersonTypesStaysWhileThePageMovesOnUntilEscape) {
  server.AddPage("/mover", "<title>mover</title><script>onmessage = () => location = '/title?t=moved';</script>");
  Start();
  Window().OpenTab(server.Url("/mover"), "mover");
  TWebbrowser* mover = BrowserOfTab(1);
  TypeAddress("abc");
  Evaluate(mover, "postMessage('go', '*'), 'sent'");
  ASSERT_TRUE(RunUntil([&] { return mover->FTitle == "moved"; }, "the page to move on"));
  EXPECT_EQ(Box().get_text(), "abc");
  TypeText("d");
  EXPECT_EQ(Box().get_text(), "abcd");
  // Escape ends the edit: the page's address is back, all selected.
  PressKey(GDK_KEY_Escape);
  EXPECT_EQ(Box().get_text(), server.Url("/title?t=moved"));
  EXPECT_EQ(Selection(), std::make_pair(0, static_cast<int>(Box().get_text().size())));
  // The page moving on now replaces it, still all selected, so typing replaces it.
  Evaluate(mover, "history.pushState(null, '', '/pushed'), 'pushed'");
  ASSERT_TRUE(RunUntil([&] { return Box().get_text() == server.Url("/pushed"); }, "the pushed address"));
  TypeText("x");
  EXPECT_EQ(Box().get_text(), "x");
  // Leaving the box for the page: what was typed stays, an emptied box
  // shows the page's address again.
  Click(*mover);
  EXPECT_EQ(Box().get_text(), "x");
  Click(Box());  // all selected
  PressKey(GDK_KEY_Delete);
  ASSERT_EQ(Box().get_text(), "");
  Click(*mover);
  EXPECT_EQ(Box().get_text(), server.Url("/pushed"));
}

TEST_F(AddressBoxTest, PushStateAndFragmentLinksShowTheirAddressAndTheSessionKeepsIt) {
  server.AddPage("/spa",
                 "<title>spa</title><style>body{margin:0} a,button{display:block;height:40px;width:200px}</style>"
                 "<a href='#part2'>part 2</a>"
                 "<button onclick=\"history.pushState(null, '', '/spa/route')\">push</button>"
                 "<button onclick=\"history.replaceState(null, '', '/spa/swapped')\">swap</button>");
  Start();
  Window().OpenTab(server.Url("/spa"), "spa");
  TWebbrowser* spa = BrowserOfTab(1);
  GtkWidget* view = GTK_WIDGET(spa->View());
  // The person clicks once the page is on the screen.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(spa, "document.title") == "spa"; }, "the page"));
  Evaluate(spa, "requestAnimationFrame(() => requestAnimationFrame(() => window.painted = 1)), 0");
  ASSERT_TRUE(RunUntil([&] { return Evaluate(spa, "String(window.painted)") == "1"; }, "the page painted"));
  const struct {
    int y;
    std::string address;
  } clicks[] = {{20, server.Url("/spa#part2")}, {60, server.Url("/spa/route")}, {100, server.Url("/spa/swapped")}};
  for (const auto& click : clicks) {
    Click(OnScreen(view, 20, click.y));
    EXPECT_TRUE(RunUntil([&] { return Box().get_text() == click.address; }, "the address box at " + click.address));
    EXPECT_TRUE(RunUntil([&] { return Window().SessionTabsNow().addresses.at(1) == click.address; },
                         "the session at " + click.address));
  }
  EXPECT_EQ(Window().get_title(), "spa - Velnor浏览器2011 V1.1");
  // Back goes to the address before, with the real keys from the page.
  PressKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_TRUE(RunUntil([&] { return Box().get_text() == server.Url("/spa#part2"); }, "the address before"));
}

}  // namespace
}  // namespace velnor::testing
