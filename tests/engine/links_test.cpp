// Links into new tabs (middle click, Ctrl+click, the context menu), the
// context menu in Chinese, and the downloads window.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/downloads_window.h"
#include "webbrowser/windows/context_menu.h"

namespace velnor::testing {
namespace {

using LinksTest = MainWindowTest;

// Gives the label of an engine item, or an empty string if the item has no action or no label.
std::string LabelOf(WebKitContextMenuItem* item) {
  // The GtkAction functions are deprecated, so their warnings are switched off around these lines
  // only.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  // The null check matters, as a std::string cannot be made from a null pointer.
  return action && gtk_action_get_label(action) ? gtk_action_get_label(action) : "";
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The menu as rebuilt, without a window; a person's choice from the shown
// menu is ChoosingOpenInANewTabFromALinksContextMenuOpensItInATabBehind.
TEST(ContextMenuTest, TheEnginesItemsReadInChineseAndOpeningInANewWindowOpensATab) {
  // The test owns this menu and releases it at the end, after the last use of the items found in
  // it.
  WebKitContextMenu* menu = webkit_context_menu_new();
  // NO_ACTION serves as the mark for a separator in this list. The developer item comes right
  // after it, so the separator must survive the item's removal.
  for (WebKitContextMenuAction action :
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
        WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD})
    webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  // Nothing follows this separator, so it must be dropped from the rebuilt menu.
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  std::vector<std::string> opened;
  // The menu is changed in place. The callback takes the place of the engine's new window and
  // receives the link's address.
  MakeChineseContextMenu(menu, "http://x.example/linked", "", [&](const std::string& uri) { opened.push_back(uri); });
  std::vector<std::string> labels;
  WebKitContextMenuItem* new_tab = nullptr;
  // The list belongs to the menu and is not freed here.
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    labels.push_back(webkit_context_menu_item_is_separator(item) ? "-" : LabelOf(item));
    if (labels.back() == "在新标签页中打开链接") new_tab = item;
  }
  // The developer item is gone, and no separator is left at either end.
  EXPECT_EQ(labels, (std::vector<std::string>{"打开链接", "在新标签页中打开链接", "复制链接地址", "图片另存为...", "-",
                                              "后退", "刷新"}));
  ASSERT_NE(new_tab, nullptr);
  // Triggers the item's action directly, as a choice in a shown menu would, so no window is
  // needed.
  g_action_activate(webkit_context_menu_item_get_gaction(new_tab), nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"http://x.example/linked"});
  g_object_unref(menu);
}

TEST_F(LinksTest, AMiddleClickOrCtrlClickOpensTheLinkInATabBehindAndShiftBringsItToTheFront) {
  // Each link is 60 pixels high and there is no margin, so the clicks at heights 30, 90 and 150
  // hit the first, second and third.
  server.AddPage("/links",
                 "<title>links</title><body style='margin:0'>"
                 "<a href='/title?t=one' style='display:block;width:300px;height:60px'>one</a>"
                 "<a href='/title?t=two' style='display:block;width:300px;height:60px'>two</a>"
                 "<a href='/title?t=three' style='display:block;width:300px;height:60px'>three</a>");
  Start();
  // The page "last" behind the links is there for the position check: a new tab put at the end
  // would come after it, while one put right after its page gets index 2.
  Window().OpenTabs({server.Url("/links"), server.Url("/title?t=last")});
  ClickTab(1);
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_EQ(Window().CurrentBrowser(), page);
  WaitIdle(page, "the page of links");
  GtkWidget* view = GTK_WIDGET(page->View());
  const std::string box_before = Window().CmbURL.get_entry()->get_text();

  // Button 2 is the middle one.
  Click(OnScreen(view, 50, 30), 2);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 4; }, "the middle click's tab"));
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 1) << "the tab opens behind";
  EXPECT_EQ(BrowserOfTab(2)->DisplayAddress(), server.Url("/title?t=one")) << "right after its page's tab";
  // The address box and the focus stay with the page that was clicked.
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), box_before);
  EXPECT_TRUE(gtk_widget_is_focus(view));

  Click(OnScreen(view, 50, 90), 1, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 5; }, "the Ctrl+click's tab"));
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 1);
  // This tab takes index 2 as well and moves the earlier one to 3, because each is placed right
  // after the page that was clicked.
  EXPECT_EQ(BrowserOfTab(2)->DisplayAddress(), server.Url("/title?t=two"));

  Click(OnScreen(view, 50, 150), 1, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 6; }, "the Ctrl+Shift+click's tab"));
  // With Shift the new tab comes to the front, so the active index moves from 1 to 2.
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 2);
  EXPECT_EQ(BrowserOfTab(2)->DisplayAddress(), server.Url("/title?t=three"));
  // The page itself stayed where it was.
  EXPECT_EQ(page->LocationURL(), server.Url("/links"));
}

// The pop-up menu on the screen, if one is: the engine shows its context menu as one.
GtkMenu* ShownPopUpMenu() {
  // GTK places a pop-up menu in a toplevel window of its own, so the search goes through the
  // toplevels for one whose child is a menu. It must be mapped, since a closed menu can keep its
  // window.
  GtkMenu* shown = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) shown = GTK_MENU(child);
  }
  // Frees the list alone; the windows in it are not owned by the caller.
  g_list_free(toplevels);
  return shown;
}

// The labels of a menu's visible items ("-" for a separator), and the item labelled `wanted`.
std::vector<std::string> LabelsOf(GtkMenu* menu, const std::string& wanted, GtkWidget*& found) {
  // found is written only when the label matches, so callers set it to null beforehand and can
  // tell that the item is missing.
  std::vector<std::string> labels;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* child = children; child; child = child->next) {
    GtkWidget* widget = GTK_WIDGET(child->data);
    if (!gtk_widget_get_visible(widget)) continue;
    const char* label = GTK_IS_SEPARATOR_MENU_ITEM(widget) ? "-"
                        : GTK_IS_MENU_ITEM(widget)         ? gtk_menu_item_get_label(GTK_MENU_ITEM(widget))
                                                           : nullptr;
    // An item without a label is listed as "?", which keeps its place visible in the result.
    labels.emplace_back(label ? label : "?");
    if (labels.back() == wanted) found = widget;
  }
  g_list_free(children);
  return labels;
}

TEST_F(LinksTest, ChoosingOpenInANewTabFromALinksContextMenuOpensItInATabBehind) {
  server.AddPage("/links",
                 "<title>links</title><body style='margin:0'>"
                 "<a href='/title?t=linked' style='display:block;width:300px;height:60px'>linked</a>");
  Start();
  Window().OpenTabs({server.Url("/links")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the page of links");
  // Button 3, the right one, brings up the link's context menu.
  Click(OnScreen(GTK_WIDGET(page->View()), 50, 30), 3);
  GtkMenu* menu = nullptr;
  // The condition also stores the menu it found, for the steps that follow.
  ASSERT_TRUE(RunUntil([&] { return (menu = ShownPopUpMenu()) != nullptr; }, "the link's context menu"));
  Settle();
  GtkWidget* new_tab = nullptr;
  const std::vector<std::string> labels = LabelsOf(menu, "在新标签页中打开链接", new_tab);
  // In Chinese, without the engine's developer item.
  EXPECT_EQ(labels.front(), "打开链接");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "复制链接地址"), 1);
  for (const std::string& label : labels) EXPECT_EQ(label.find("Inspect"), std::string::npos) << label;
  ASSERT_NE(new_tab, nullptr) << "no item to open the link in a new tab";
  // A real click on the shown item, which also covers what ContextMenuTest leaves out by
  // activating the action itself.
  Click(CentreOf(new_tab));
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the link's new tab"));
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 1) << "the tab opens behind";
  EXPECT_EQ(BrowserOfTab(2)->DisplayAddress(), server.Url("/title?t=linked"));
  EXPECT_EQ(page->LocationURL(), server.Url("/links"));
  EXPECT_TRUE(RunUntil([] { return ShownPopUpMenu() == nullptr; }, "the menu to close"));
}

TEST_F(LinksTest, TheDownloadsWindowListsADownloadWithItsNameSizeAndButtons) {
  // The made-up content type is nothing the engine can display, so following the link leads to a
  // download. The size is chosen for the row's text: 200000 / 1024 is 195.31, shown as "195.3 KB".
  server.AddPage("/file.bin", std::string(200000, 'x'), "application/x-velnor-test");
  server.AddPage("/get",
                 "<title>get</title><body style='margin:0'>"
                 "<a href='/file.bin' style='display:block;width:300px;height:60px'>get</a>");
  Start();
  Window().OpenTabs({server.Url("/get")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the page");
  Click(OnScreen(GTK_WIDGET(page->View()), 50, 30));
  // Whether the window exists is asked first, so Downloads() is not called before the click has
  // brought it up.
  ASSERT_TRUE(RunUntil([&] { return Window().HasDownloadsWindow() && !Window().Downloads().Rows().empty(); },
                       "the downloads window"));
  DownloadsWindow& downloads = Window().Downloads();
  EXPECT_TRUE(downloads.get_visible());
  EXPECT_EQ(downloads.get_title(), "下载");
  const DownloadsWindow::Row& row = *downloads.Rows().front();
  ASSERT_TRUE(RunUntil([&] { return row.state == "已完成"; }, "the download to finish"));
  EXPECT_EQ(row.name.get_text(), "file.bin");
  EXPECT_NE(row.size.get_text().find("195.3 KB"), std::string::npos) << row.size.get_text();
  // Once finished there is nothing left to cancel, while opening the file and showing its folder
  // become possible.
  EXPECT_FALSE(row.cancel.get_sensitive());
  EXPECT_TRUE(row.open.get_sensitive());
  EXPECT_TRUE(row.show_in_folder.get_sensitive());
  // Closed with its title bar's button, the tools menu brings it back.
  ASSERT_TRUE(WaitUntilReady(downloads, "the downloads window"));
  CloseFromTitleBar(downloads);
  ASSERT_TRUE(RunUntil([&] { return !downloads.get_visible(); }, "the downloads window to close"));
  // The same object as before: closing hides the window instead of destroying it, so the
  // references stay valid and its row is still there when the menu shows it again.
  EXPECT_EQ(&Window().Downloads(), &downloads);
  ASSERT_TRUE(OpenToolBarMenu(*Window().ToolBarMenuButtons.at(4), Window().Extras1.Submenu));
  ClickItem(Window().Downloads1);
  EXPECT_TRUE(RunUntil([&] { return downloads.get_visible(); }, "the downloads window from the menu"));
  EXPECT_EQ(downloads.Rows().size(), 1u);
  EXPECT_EQ(downloads.Rows().front()->name.get_text(), "file.bin");
}

TEST(DownloadSizeTest, SizesReadAsPeopleSayThem) {
  // Below 1024 the plain number of bytes is given, without decimals.
  EXPECT_EQ(FormatBytes(512), "512 字节");
  EXPECT_EQ(FormatBytes(1536), "1.5 KB");
  // 300 KB are 300 / 1024 = 0.29 MB, so 5.29 is rounded to 5.3.
  EXPECT_EQ(FormatBytes(5 * 1024 * 1024 + 300 * 1024), "5.3 MB");
  // The arguments are the bytes received, the total and the bytes per second.
  EXPECT_EQ(DownloadSizeLine(1024, 4096, 2048), "1.0 KB / 4.0 KB，每秒 2.0 KB");
  // A total or a speed of 0 is left out of the line, and only the received size remains.
  EXPECT_EQ(DownloadSizeLine(1024, 0, 0), "1.0 KB");
}

}  // namespace
}  // namespace velnor::testing
