// The new-tab page as a person uses it: Ctrl+T shows it with the address box
// empty and ready, its search box searches in its tab, its most visited
// sites open and can be taken off for good, and what the history and the
// favorites hold shows as text. Pages of other origins cannot use it.
#include <atk/atk.h>
#include <cairo.h>

#include <fstream>
#include <string>

#include "main/browser_text.h"
#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/on_screen.h"

namespace velnor::testing {
namespace {

// Drives the browser window with key presses and clicks, and reads the new-tab page back through
// scripts evaluated in it. The tests share one path: start the window, usually visit a page so
// that the history has a site to offer, open a new tab with Ctrl+T, then inspect or click what the
// page shows. The history store links the two halves, and the tests also query it directly to tell
// what was recorded or removed from what is merely displayed. Page results arrive as strings, so
// counts and booleans are compared as text such as "0" or "false".
class NewTabTest : public MainWindowTest {
 protected:
  Gtk::Entry& Box() { return *Window().CmbURL.get_entry(); }

  // Visits `path` in the tab in front and waits until the history lists its site.
  void VisitFirst(const std::string& path) {
    Window().CurrentBrowser()->Navigate(server.Url(path));
    // Waits for a title as well as an entry, because tests compare the title shown on the new-tab
    // page. The helper returns void since ASSERT_TRUE leaves its function with a plain return.
    ASSERT_TRUE(RunUntil(
        [&] {
          auto store = platform::HistoryStore::Default();
          // Without a store the list is empty, so the wait simply polls again instead of
          // dereferencing null.
          const auto sites = store ? store->MostVisitedSites(8) : decltype(store->MostVisitedSites(8)){};
          return !sites.empty() && !sites.front().title.empty();
        },
        "the visit in the history"));
  }

  // Presses Ctrl+T and waits for the new tab's page to be made.
  TWebbrowser* PressCtrlT() {
    // Counted before the key press, so that the wait below recognises the added tab: from 1 tab it
    // waits for 2.
    const int tabs = Window().Tabs().Count();
    PressKey(GDK_KEY_t, GDK_CONTROL_MASK);
    TWebbrowser* fresh = nullptr;
    RunUntil(
        [&] {
          // The current browser is taken only once the count has grown; before that it would still
          // be the old tab's.
          fresh = Window().Tabs().Count() == tabs + 1 ? Window().CurrentBrowser() : nullptr;
          // The checks run in this order so that no script is evaluated in a missing or busy tab.
          // The title tells the new-tab page from any other finished document.
          return fresh && !fresh->Busy() && Evaluate(fresh, "document.readyState") == "complete" &&
                 Evaluate(fresh, "document.title") == "新标签页";
        },
        "the new-tab page");
    return fresh;
  }

  // The middle of the first element matching `selector` on the screen.
  ScreenPoint OnElement(TWebbrowser* tab, const std::string& selector) {
    // Yields view coordinates as "x,y", rounded so that std::stoi can read them: left 10 and width
    // 25 give 22.5, so 23. The selector is pasted between single quotes and must not contain one
    // itself.
    const std::string at = Evaluate(tab,
                                    "(r => Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / "
                                    "2))(document.querySelector('" +
                                        selector + "').getBoundingClientRect())");
    const auto comma = at.find(',');
    EXPECT_NE(comma, std::string::npos) << "no element " << selector;
    // EXPECT does not leave the function, so this return keeps text without a comma away from
    // std::stoi, which throws on anything that is not a number.
    if (comma == std::string::npos) return {};
    return OnScreen(GTK_WIDGET(tab->View()), std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1)));
  }

  std::string PageTabName(int index) {
    AtkObject* strip = gtk_widget_get_accessible(GTK_WIDGET(Window().PageControl.gobj()));
    // This call hands over a reference, released below. The name belongs to the object, so it is
    // copied into a string before the release.
    AtkObject* page_tab = atk_object_ref_accessible_child(strip, index);
    if (!page_tab) return "";
    const char* name = atk_object_get_name(page_tab);
    std::string text = name ? name : "";
    g_object_unref(page_tab);
    return text;
  }

  static bool SiteListed(const std::string& host) {
    auto store = platform::HistoryStore::Default();
    // Hosts are compared without a port: the test server's pages are listed under plain 127.0.0.1.
    for (const auto& site : store->MostVisitedSites(8))
      if (site.host == host) return true;
    return false;
  }
};

TEST_F(NewTabTest, CtrlTShowsTheNewTabPageWithTheSearchBoxAndTheMostVisitedSiteAndAnEmptyAddressBox) {
  Start();
  VisitFirst("/title?t=Visited");
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);

  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle("新标签页"));
  EXPECT_EQ(PageTabName(1), TabCaption(1));
  EXPECT_TRUE(std::string(Window().get_title()).starts_with("新标签页 - ")) << Window().get_title();
  EXPECT_EQ(Box().get_text(), "");
  EXPECT_TRUE(Box().is_focus());
  EXPECT_EQ(Evaluate(fresh, "document.getElementById('words').getAttribute('aria-label')"), "搜索网页");
  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#sites .title').textContent"), "Visited");
  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#sites .host').textContent"), "127.0.0.1");
  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#sites a').href"), server.Url("/title?t=Visited"));

  // Typed into the box, an address opens in the new tab itself.
  TypeText(server.Url("/title?t=typed"));
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == "typed"; }, "the typed page in the new tab"));
  EXPECT_EQ(Window().Tabs().Count(), 2);
  // The new-tab page is no visit: the history knows the two pages only.
  auto store = platform::HistoryStore::Default();
  // Waiting for this later visit makes the next check meaningful: the new-tab page was shown
  // earlier, so a visit for it would have had its chance to be recorded.
  ASSERT_TRUE(RunUntil([&] { return !store->Suggest("typed", 1).empty(); }, "the typed page's visit"));
  EXPECT_TRUE(store->Suggest("newtab", 5).empty());
}

TEST_F(NewTabTest, TypingWordsInThePagesSearchBoxSearchesInThatTabAndBackReturnsToThePage) {
  Start();
  server.AddPage("/search", "<title>results</title><p>results");
  // Sends the page's searches to the test server, where the page added above answers them.
  Window().SetNewTabSearchPrefix(server.Url("/search?wd="));
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);

  Click(OnElement(fresh, "#words"));
  // Ctrl+T leaves the keyboard in the address box, so typing before the page's own field has focus
  // could put the words in the wrong place.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(fresh, "String(document.activeElement.id)") == "words"; },
                       "the search box's focus"));
  TypeText("red apples (ripe)!");
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == "results" && !fresh->Busy(); }, "the search's results"));
  // The words are escaped as the address box escapes the words it searches.
  EXPECT_EQ(fresh->LocationURL(),
            server.Url("/search?wd=") + SearchAddress("red apples (ripe)!").substr(SearchQueryPrefix().size()));
  // Spells out the result, since the check above only compares two encoders. Parentheses and the
  // exclamation mark matter here: JavaScript's encodeURIComponent would leave them as they are.
  EXPECT_EQ(fresh->LocationURL(), server.Url("/search?wd=red%20apples%20%28ripe%29%21"));
  EXPECT_EQ(Window().Tabs().Count(), 2);
  EXPECT_EQ(Box().get_text(), fresh->LocationURL());

  Click(Window().btnBack);
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == "新标签页" && !fresh->Busy(); }, "the new-tab page again"));
  EXPECT_EQ(Box().get_text(), "");
  EXPECT_EQ(TabCaption(1), TabCaptionFromTitle("新标签页"));
}

TEST_F(NewTabTest, ClickingASiteOpensItAndItsCrossTakesItOffForGood) {
  Start();
  VisitFirst("/title?t=Visited");
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);
  Click(OnElement(fresh, "#sites .title"));
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == "Visited" && !fresh->Busy(); }, "the site in the new tab"));
  EXPECT_EQ(fresh->LocationURL(), server.Url("/title?t=Visited"));
  EXPECT_EQ(Window().Tabs().Count(), 2);

  Click(Window().btnBack);
  ASSERT_TRUE(RunUntil([&] { return fresh->FTitle == "新标签页" && !fresh->Busy(); }, "the new-tab page again"));
  ASSERT_EQ(Evaluate(fresh, "document.querySelector('#sites .remove').getAttribute('aria-label')"),
            "不再显示 127.0.0.1");
  Click(OnElement(fresh, "#sites .remove"));
  ASSERT_TRUE(RunUntil([&] { return !SiteListed("127.0.0.1"); }, "the site taken off"));
  EXPECT_EQ(Evaluate(fresh, "String(document.querySelectorAll('#sites li').length)"), "0");

  // A second new tab shows that the removal lasts, not just that the first page dropped its list
  // item.
  TWebbrowser* next = PressCtrlT();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Evaluate(next, "String(document.querySelectorAll('#sites li').length)"), "0");
  EXPECT_EQ(Evaluate(next, "String(document.getElementById('no-sites').hidden)"), "false");
}

// A 16×16 red PNG.
std::string RedIcon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  // Cairo may deliver the PNG in several pieces, so each is appended by length, which also keeps
  // zero bytes. The lambda captures nothing, as a C callback requires; the string travels through
  // the void pointer.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

TEST_F(NewTabTest, AMostVisitedSiteShowsItsIconFromTheBrowsersIcons) {
  Start();
  server.AddPage("/red.png", RedIcon(), "image/png");
  server.AddPage("/iconic", "<title>iconic</title><link rel=\"icon\" href=\"/red.png\"><p>x");
  VisitFirst("/iconic");
  TWebbrowser* first = Window().CurrentBrowser();
  // The icon can arrive after the page itself, so the new tab is opened only once the view has it.
  ASSERT_TRUE(RunUntil([&] { return webkit_web_view_get_favicon(first->View()) != nullptr; }, "the page's icon"));
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(RunUntil(
      [&] {
        // A broken image is also complete but has a natural width of 0, and one still loading
        // gives false. Only a decoded icon of RedIcon's width gives 16.
        return Evaluate(fresh, "(i => i.complete && String(i.naturalWidth))(document.querySelector('#sites img'))") ==
               "16";
      },
      "the site's icon on the page"));
}

TEST_F(NewTabTest, MarkupInATitleOrAFavoritesNameShowsAsText) {
  Start();
  // Inserted as HTML, this would fail to load its image and run onerror, changing the title to
  // "ran"; the last check of the test would notice. The page below escapes the angle brackets so
  // that its title is exactly this text.
  const std::string markup = "<img src=x onerror=\"document.title='ran'\">";
  server.AddPage("/markup", "<title>&lt;img src=x onerror=\"document.title='ran'\"&gt;</title><p>x");
  const auto favorites = platform::FileSystemFolder::FavoritesDirectory();
  std::filesystem::create_directories(favorites);
  // The temporary stream closes at the end of the statement, so the file is fully written before
  // the new tab is opened. The name without ".url" is what the page should show.
  std::ofstream(favorites / "<b class=x>粗体.url")
      << "[InternetShortcut]\r\nURL=" << server.Url("/title?t=fav") << "\r\n";
  std::ofstream(favorites / "脚本.url") << "[InternetShortcut]\r\nURL=javascript:document.title='ran'\r\n";
  VisitFirst("/markup");
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);

  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#sites .title').textContent"), markup);
  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#favorites a').textContent"), "<b class=x>粗体");
  EXPECT_EQ(Evaluate(fresh, "document.querySelector('#favorites a').href"), server.Url("/title?t=fav"));
  // Nothing became an element: one icon per site and favorite, no bold, no
  // favorite for the script.
  EXPECT_EQ(Evaluate(fresh, "String(document.querySelectorAll('img').length)"), "2");
  EXPECT_EQ(Evaluate(fresh, "String(document.querySelectorAll('b, #favorites a[href^=javascript]').length)"), "0");
  EXPECT_EQ(Evaluate(fresh, "document.title"), "新标签页");
}

TEST_F(NewTabTest, APageOfAnotherOriginCannotTakeASiteOff) {
  Start();
  VisitFirst("/title?t=Visited");
  // Tries the removal address both as an image and by fetch. Load and error set the same title, so
  // the wait below ends whether or not the image request is refused.
  server.AddPage("/attack",
                 "<title>attack</title><script>"
                 "const image = new Image();"
                 "image.onload = image.onerror = () => { document.title = 'tried'; };"
                 "image.src = 'velnor://newtab/remove?site=127.0.0.1';"
                 "fetch('velnor://newtab/remove?site=127.0.0.1').catch(() => {});"
                 "</script>");
  Window().CurrentBrowser()->Navigate(server.Url("/attack"));
  ASSERT_TRUE(RunUntil([&] { return Window().CurrentBrowser()->FTitle == "tried"; }, "the page's attempt"));
  // Let what the attempt could have started finish: a new-tab page of its own.
  TWebbrowser* fresh = PressCtrlT();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(SiteListed("127.0.0.1"));
  // The trying page is on the same host as the first visit, so the two share one entry.
  EXPECT_EQ(Evaluate(fresh, "String(document.querySelectorAll('#sites li').length)"), "1");
}

}  // namespace
}  // namespace velnor::testing
