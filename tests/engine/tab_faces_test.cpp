// What a tab shows of its page at a glance (the site's icon, a spinner while
// it loads, a speaker while it plays sound) and the tab menu of a right
// press, used through the display server as a person uses them.
#include <atkmm/object.h>
#include <gdk/gdk.h>
#include <gdkmm/pixbuf.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/address_suggestions.h"
#include "main/session_keeper.h"
#include "platform/base/gobject_ref.h"
#include "platform/profile/session_file.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/add_favorite_dialog.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/on_screen.h"
#include "tests/fixtures/temp_home.h"
#include "webbrowser/site_icons.h"
#include "webbrowser/web_context.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// Channels run from 0 to 255. All are int because
// ASleepingTabIsDrawnALittleLighterAndKeepsItsCaptionAndIcon passes them to one std::min list
// together with an int, and such a list takes a single type.
struct Rgb {
  int r, g, b;
};

// The colours on the screen in the `size` square around `centre`, as the
// display server shows them.
std::vector<Rgb> ScreenColours(ScreenPoint centre, int size) {
  std::vector<Rgb> colours;
  // Adopt takes over the reference that the grab returns. The picture comes from the root window,
  // so a menu lying over the spot is read as well. With a centre of 100 and a size of 10 the
  // columns are 95 to 104.
  auto shot = GObjectRef<GdkPixbuf>::Adopt(
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), centre.x - size / 2, centre.y - size / 2, size, size));
  // A failed grab gives no colours, and AllRed and the Any checks all answer false to that.
  if (!shot) return colours;
  const int channels = gdk_pixbuf_get_n_channels(shot.get());
  // Rows may be padded, so a row starts at y * stride and not at y * width * channels. Ten pixels
  // of three channels fill 30 bytes; with a stride of 32, pixel x=2, y=1 starts at byte 1 * 32 + 2
  // * 3 = 38.
  const int stride = gdk_pixbuf_get_rowstride(shot.get());
  const guchar* pixels = gdk_pixbuf_get_pixels(shot.get());
  for (int y = 0; y < gdk_pixbuf_get_height(shot.get()); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot.get()); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      colours.push_back({p[0], p[1], p[2]});
    }
  return colours;
}

bool AllRed(const std::vector<Rgb>& colours) {
  // Without this an empty grab would pass the loop and count as red.
  if (colours.empty()) return false;
  for (const Rgb& c : colours)
    if (c.r < 200 || c.g > 60 || c.b > 60) return false;
  return true;
}

// The spinner's blue, or the speaker's dark grey: some pixel of the kind.
bool AnyBlue(const std::vector<Rgb>& colours) {
  // Blue is measured against red, so greys and white, where the two are equal, do not count
  // however bright they are. (60, 120, 200) counts, since 200 is more than 120.
  for (const Rgb& c : colours)
    if (c.b > c.r + 60) return true;
  return false;
}
bool AnyDark(const std::vector<Rgb>& colours) {
  // The limit for blue is a little higher, so a bluish grey such as (100, 100, 120) still counts
  // as dark.
  for (const Rgb& c : colours)
    if (c.r < 110 && c.g < 110 && c.b < 130) return true;
  return false;
}
bool AnyRed(const std::vector<Rgb>& colours) {
  // Looser than AllRed, as a thin stroke blends with what is behind it: (160, 80, 80) counts here
  // but would fail AllRed.
  for (const Rgb& c : colours)
    if (c.r > 150 && c.g < 90 && c.b < 90) return true;
  return false;
}

// Lets two grabs be compared as whole vectors, first by size and then pixel by pixel, which is how
// the spinner test tells a turning picture from a still one.
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A 16×16 PNG of one colour.
std::string SolidPng(guint32 rgba) {
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
  // The colour is packed as 0xRRGGBBAA, so 0xff0000ff is opaque red.
  pixbuf->fill(rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  // The PNG holds zero bytes, so its length comes from size and not from a terminator. The first
  // nullptr declines an error report, the second ends the list of save options. The buffer belongs
  // to the caller, who copies it into the string before freeing it.
  gdk_pixbuf_save_to_buffer(pixbuf->gobj(), &buffer, &size, "png", nullptr, nullptr);
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

// Each test adds its pages to the server, calls Start, and finds the first tab it opens at index
// 1, behind the tab the window starts with. Rectangles and zones are asked for again at each use,
// because tabs move and change width as others open, close or are pinned.
class TabFacesTest : public MainWindowTest {
 protected:
  void ServeRedPage() {
    server.AddPage("/red.png", SolidPng(0xff0000ff), "image/png");
    // The title matters beyond the tab: it becomes the name of the favorite's file, Red.url, and
    // the text of the entries looked up in the favorites and history menus.
    server.AddPage("/red", "<!DOCTYPE html><title>Red</title><link rel=icon href=/red.png><p>red</p>");
  }
  TabStrip::Zones ZonesOfTab(int index) {
    // The zones are worked out from the sheet's present state at each call, so a wait can see the
    // sound zone appear. An index without a sheet gives default zones.
    TTabSheet* sheet = Window().Tabs().At(index);
    return sheet ? TabStrip::ZonesOf(Window().TabRect(index), *sheet) : TabStrip::Zones{};
  }
  ScreenPoint Centre(const Gdk::Rectangle& zone) {
    return OnScreen(Window().PageControl, zone.get_x() + zone.get_width() / 2, zone.get_y() + zone.get_height() / 2);
  }
  // Sampling 10 pixels in the middle of a 16 pixel icon leaves 3 on each side, so the tab's own
  // background stays out of the colours.
  std::vector<Rgb> IconOnScreen(int index) { return ScreenColours(Centre(ZonesOfTab(index).icon), 10); }
  ScreenPoint OnCaption(int index) {
    // This is the middle of the whole tab, not of its caption zone, so the point also hits a
    // pinned tab that has narrowed to its icon.
    const Gdk::Rectangle tab = Window().TabRect(index);
    return OnScreen(Window().PageControl, tab.get_x() + tab.get_width() / 2, tab.get_y() + tab.get_height() / 2);
  }
  // A right press on tab `index`, then a click on the tab menu's `command`.
  void ChooseFromTabMenu(int index, const std::string& command) {
    Click(OnCaption(index), 3);
    // The menu may not exist yet while this polls, hence the null check before get_mapped. The
    // ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_TRUE(RunUntil([&] { return Window().TabMenu() && Window().TabMenu()->get_mapped(); }, "the tab menu"));
    Gtk::MenuItem* item = FindCommand(*Window().TabMenu(), command);
    ASSERT_TRUE(item) << command;
    // A greyed item would swallow the click without running its command, and the failure would
    // only show later as a timeout.
    ASSERT_TRUE(item->get_sensitive()) << command;
    ClickItem(*item);
    // An open menu holds the pointer, so the next press could not reach the tabs until it is gone.
    ASSERT_TRUE(RunUntil([&] { return !Window().TabMenu()->get_mapped(); }, "the tab menu to close"));
  }
};

TEST_F(TabFacesTest, APageWithARedIconShowsItOnItsTabAndOnItsFavoriteAfterARestart) {
  ServeRedPage();
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/red"), "red");
  // The icon arrives on its own time after the page, so the screen is polled rather than read
  // once.
  EXPECT_TRUE(RunUntil([&] { return AllRed(IconOnScreen(1)); }, "the tab to show the red icon"));
  EXPECT_FALSE(AllRed(IconOnScreen(0))) << "the other tab has no red icon";

  // 收藏 › 添加到收藏夹, accepted as offered.
  ASSERT_TRUE(OpenToolBarMenu(*Window().ToolBarMenuButtons.at(0), Window().MnFavori.Submenu));
  Gtk::MenuItem* add = FindCommand(Window().MnFavori.Submenu, "添加到收藏夹(_A)");
  ASSERT_TRUE(add);
  ClickItem(*add);
  ASSERT_TRUE(RunUntil([&] { return Window().FFavoritesMenu->AddDialog(); }, "the add dialog"));
  // The dialog is asked for its visibility after OK is clicked, so the object has to outlive its
  // hiding.
  platform::AddFavoriteDialog& dialog = *Window().FFavoritesMenu->AddDialog();
  ASSERT_TRUE(WaitUntilReady(dialog, "the add dialog"));
  Click(*dialog.get_widget_for_response(Gtk::RESPONSE_OK));
  ASSERT_TRUE(RunUntil([&] { return !dialog.get_visible(); }, "the dialog to close"));

  // The shortcut names its icon as shortcut files do: a red PNG of the profile.
  const fs::path shortcut = platform::FileSystemFolder::FavoritesDirectory() / "Red.url";
  std::ifstream in(shortcut, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  // The line breaks on both sides pin down the whole line: IconIndex=01 would not match, nor would
  // a file with bare \n endings.
  EXPECT_NE(content.find("\r\nIconIndex=0\r\n"), std::string::npos) << content;
  const fs::path icon_file = platform::ReadUrlShortcutIconFile(shortcut);
  EXPECT_EQ(icon_file.parent_path(), site_icons::IconFilesDir()) << content;
  auto saved = Gdk::Pixbuf::create_from_file(icon_file.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get_width(), 16);
  // Packs the first pixel into one number: 255 << 16 | 0 << 8 | 0 is 0xff0000.
  EXPECT_EQ(guint32(saved->get_pixels()[0]) << 16 | guint32(saved->get_pixels()[1]) << 8 | saved->get_pixels()[2],
            0xff0000u);
  CloseMenus(Window().MnFavori.Submenu);

  // After a restart in the same profile the favorite shows the icon; with
  // the engine's database emptied it comes from the shortcut's icon file.
  Close();
  // The web context is shared and is still there after the window closes, so its database could
  // otherwise supply the icon and hide a broken icon file.
  webkit_favicon_database_clear(webkit_web_context_get_favicon_database(SharedWebContext()));
  LifetimeToken asker;
  bool answered = false;
  // Starts as true so that only a real answer without an icon can make it false. A null icon is an
  // answer too, which is why answered is kept separately.
  bool known = true;
  site_icons::IconFor(server.Url("/red"), asker, [&](const Glib::RefPtr<Gdk::Pixbuf>& icon) {
    answered = true;
    known = static_cast<bool>(icon);
  });
  ASSERT_TRUE(RunUntil([&] { return answered; }, "the emptied database to answer"));
  EXPECT_FALSE(known);
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window, again"));
  ASSERT_TRUE(OpenToolBarMenu(*Window().ToolBarMenuButtons.at(0), Window().MnFavori.Submenu));
  TShellMenuItem* entry = FindEntry(Window().MnFavori.Submenu, "Red");
  ASSERT_TRUE(entry);
  // The menu may replace its entries while the wait runs, so the lambda touches the entry only as
  // long as the watch still returns it.
  const WidgetWatch watch(*entry);
  EXPECT_TRUE(RunUntil(
      [&] {
        if (!watch.get()) return false;
        const Gdk::Rectangle at = entry->IconRect();
        // Eight pixels in from the corner is the middle of a 16 pixel icon, measured from the
        // entry's own origin.
        return AllRed(ScreenColours(OnScreen(*entry, at.get_x() + 8, at.get_y() + 8), 10));
      },
      "the favorite to show the red icon"));
  CloseMenus(Window().MnFavori.Submenu);
}

TEST_F(TabFacesTest, AVisitedPagesIconShowsInTheHistoryMenuAndTheAddressSuggestions) {
  ServeRedPage();
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/red"), "red");
  // Once the tab shows the icon the engine has fetched it, so the menu and the suggestions below
  // can be expected to find it.
  ASSERT_TRUE(RunUntil([&] { return AllRed(IconOnScreen(1)); }, "the tab's icon"));

  // 历史 › 今天 › 127.0.0.1 › Red, with the page's icon.
  Gtk::Menu& menu = Window().MnHistory.Submenu;
  Gtk::Menu& today = PointAtFolder(*Window().ToolBarMenuButtons.at(3), menu, "今天");
  Gtk::Menu* site = PointAt(today, "127.0.0.1");
  ASSERT_TRUE(site);
  TShellMenuItem* visit = FindEntry(*site, "Red");
  ASSERT_TRUE(visit);
  EXPECT_TRUE(RunUntil(
      [&] {
        const Gdk::Rectangle at = visit->IconRect();
        // HasSiteIcon comes first, so the screen is grabbed only once the entry has an icon of its
        // own.
        return visit->HasSiteIcon() && AllRed(ScreenColours(OnScreen(*visit, at.get_x() + 8, at.get_y() + 8), 10));
      },
      "the visit's red icon"));
  // An open menu takes the pointer and the keys, so the click and the typing below would not reach
  // the address box.
  CloseMenus(menu);

  // Typing a word of its title offers it with the icon.
  Click(*Window().CmbURL.get_entry());
  TypeText("Red");
  ASSERT_TRUE(RunUntil([&] { return Window().Suggestions().Shown(); }, "the suggestions"));
  const auto offered = Window().Suggestions().Offered();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered[0].url, server.Url("/red"));
  EXPECT_TRUE(RunUntil(
      [&] {
        auto icon = Window().Suggestions().RowIcon(0);
        // This reads the picture the row holds, not the screen. The first two bytes are the red
        // and green of the top left pixel, 255 and 0 for the served icon.
        return icon && icon->get_width() == 16 && icon->get_pixels()[0] == 255 && icon->get_pixels()[1] == 0;
      },
      "the suggestion's red icon"));
  PressKey(GDK_KEY_Escape);
}

TEST_F(TabFacesTest, ATabSpinsWhileItsServerHoldsTheAnswerAndStopsWhenItComes) {
  // The hold has to be in place before the tab opens, or the answer could come before the spinner
  // is looked at.
  server.Hold("/held");
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTabs({server.Url("/held")});
  // With the request held, the load cannot finish before Release, so the checks on the spinner do
  // not race against the page.
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount("/held") == 1; }, "the request to reach the server"));
  // The spinner stands where the icon goes, and turns in its place.
  ASSERT_TRUE(RunUntil([&] { return Window().TabRect(1).get_width() > 40 && AnyBlue(IconOnScreen(1)); },
                       "the spinner on the laid-out tab"));
  const Gdk::Rectangle at = Window().TabRect(1);
  const std::vector<Rgb> first = IconOnScreen(1);
  // A tab that shifts or resizes changes the sampled pixels too, so a difference counts only while
  // the rectangle is the one noted with the first picture.
  EXPECT_TRUE(
      RunUntil([&] { return Window().TabRect(1) == at && !(IconOnScreen(1) == first); }, "the spinner to turn"));
  EXPECT_FALSE(AnyBlue(IconOnScreen(0))) << "the idle tab does not spin";

  server.Release("/held");
  ASSERT_TRUE(WaitIdle(BrowserOfTab(1), "the held page"));
  EXPECT_TRUE(RunUntil([&] { return !AnyBlue(IconOnScreen(1)); }, "the spinner to go"));
  // Idle, the tab stands still: no timer redraws it.
  EXPECT_FALSE(Window().Tabs().At(1)->Loading());
  // Taken after the blue has gone. If something were still turning, the frames awaited next would
  // give a different picture.
  const std::vector<Rgb> still = IconOnScreen(1);
  AwaitNextFrames();
  AwaitNextFrames();
  EXPECT_TRUE(IconOnScreen(1) == still);
}

TEST_F(TabFacesTest, APagePlayingAToneShowsTheSpeakerAndClickingItMutesThePage) {
  // The sound is created inside the click handler, and once keeps a second click on the page from
  // starting a second tone.
  server.AddPage("/tone",
                 "<!DOCTYPE html><title>tone</title><body style='margin:0;height:100vh'><script>"
                 "document.addEventListener('click', () => {"
                 "  const context = new AudioContext();"
                 "  const tone = context.createOscillator();"
                 "  tone.connect(context.destination);"
                 "  tone.start();"
                 "  context.resume();"
                 "}, {once: true});"
                 "</script>");
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/tone"), "tone");
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(WaitIdle(page, "the tone page"));
  EXPECT_EQ(ZonesOfTab(1).sound.get_width(), 0) << "no speaker before any sound";
  // The page may only make sound after a person's click in it.
  Click(*Glib::wrap(GTK_WIDGET(page->View())));
  // The zone must have a width before its centre means anything; only then are the pixels there
  // looked at.
  ASSERT_TRUE(RunUntil([&] { return ZonesOfTab(1).sound.get_width() > 0; }, "the speaker on the tab"));
  ASSERT_TRUE(RunUntil([&] { return AnyDark(ScreenColours(Centre(ZonesOfTab(1).sound), 12)); }, "the speaker drawn"));
  EXPECT_FALSE(AnyRed(ScreenColours(Centre(ZonesOfTab(1).sound), 12))) << "not struck through while heard";

  Click(Centre(ZonesOfTab(1).sound));
  EXPECT_TRUE(RunUntil([&] { return webkit_web_view_get_is_muted(page->View()); }, "the page to be muted"));
  EXPECT_TRUE(RunUntil([&] { return AnyRed(ScreenColours(Centre(ZonesOfTab(1).sound), 12)); }, "the muted mark"));
  EXPECT_EQ(Window().Tabs().Count(), 2) << "the click closed no tab";

  // The tab menu says what a choice would do, and undoes it.
  ChooseFromTabMenu(1, "取消静音");
  EXPECT_TRUE(RunUntil([&] { return !webkit_web_view_get_is_muted(page->View()); }, "the page to be heard again"));
}

TEST_F(TabFacesTest, PinningATabFromItsMenuPutsItFirstAsItsIconAndCloseOthersLeavesIt) {
  ServeRedPage();
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/title?t=one"), "one");
  Window().OpenTab(server.Url("/title?t=two"), "two");
  Window().OpenTab(server.Url("/red"), "red");
  ASSERT_TRUE(RunUntil([&] { return AllRed(IconOnScreen(3)); }, "the red tab's icon"));
  // The sheet is followed by pointer because its index changes: pinning turns the order start,
  // one, two, red into start, red, one, two.
  TTabSheet* red = Window().Tabs().At(3);
  const std::string red_caption = red->Caption();
  Click(OnCaption(1));  // "one" in front: the menu acts on the tab pressed, not this one

  ChooseFromTabMenu(3, "固定标签页");
  // The tab from the start keeps index 0, so the first place for the pinned tab is 1.
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().IndexOf(red) == 1; }, "the pinned tab to go first"));
  EXPECT_TRUE(red->Pinned());
  // "one" was at index 1 and has been pushed to 2 by the pinned tab, yet it is still the current
  // one.
  EXPECT_EQ(Window().CurrentBrowser(), BrowserOfTab(2)) << "the tab in front stays in front";
  // Only its icon shows; screen readers still read its name.
  ASSERT_TRUE(RunUntil([&] { return Window().TabRect(1).get_width() < 30; }, "the pinned tab to narrow"));
  EXPECT_TRUE(RunUntil([&] { return AllRed(IconOnScreen(1)); }, "the pinned tab's icon"));
  EXPECT_EQ(red->Label()->get_text(), red_caption);
  EXPECT_EQ(red->Label()->get_accessible()->get_name(), red_caption);

  // Dragging an unpinned tab before it leaves it after the pinned tab.
  TTabSheet* two = Window().Tabs().At(3);
  Drag(OnCaption(3), OnCaption(1));
  AwaitNextFrames();
  EXPECT_EQ(Window().Tabs().IndexOf(red), 1);
  // Whether the drop moves "two" to index 2 or leaves it at 3 does not matter here, only that it
  // stays behind the pinned tab.
  EXPECT_GE(Window().Tabs().IndexOf(two), 2);

  // 关闭其他标签页 on "two" closes "one" but leaves the first and the pinned tab.
  ChooseFromTabMenu(Window().Tabs().IndexOf(two), "关闭其他标签页");
  // Three remain out of four: the first tab, the pinned one and "two".
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the other tab to close"));
  EXPECT_EQ(Window().Tabs().At(1), red);
  EXPECT_EQ(Window().Tabs().At(2), two);
  // The pinned tab's own menu unpins it.
  ChooseFromTabMenu(1, "取消固定");
  EXPECT_FALSE(red->Pinned());
  // The index is looked up again, as unpinning may move the tab. Widths under 30 count as pinned
  // and over 40 as showing a caption, so a tab halfway between passes for neither.
  EXPECT_TRUE(RunUntil([&] { return Window().TabRect(Window().Tabs().IndexOf(red)).get_width() > 40; },
                       "the tab to show its caption again"));
}

TEST_F(TabFacesTest, APinnedTabComesBackPinnedAndFirstAfterARestart) {
  const fs::path folder = UseTemporaryHome() / "pinned";
  fs::create_directories(folder);
  ServeRedPage();
  Start();
  Window().KeepSession(folder, BeginSession(folder, true));
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/title?t=one"), "one");
  Window().OpenTab(server.Url("/red"), "red");
  ChooseFromTabMenu(2, "固定标签页");
  // The session file is read back from disk until it holds the pin, because the window closes next
  // and the restart has only that file to go by. The size is checked before addresses[1] is read.
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto record = ReadSessionFile(SessionFile(folder));
        return record && record->tabs.addresses.size() == 3 && record->tabs.addresses[1] == server.Url("/red") &&
               record->tabs.DetailsOf(1).pinned;
      },
      "the pin to be kept"));
  Close();

  Start();
  // The same folder is given to the new window, which is how it finds the three tabs to reopen.
  Window().KeepSession(folder, BeginSession(folder, true));
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the tabs reopened"));
  TTabSheet* red = Window().Tabs().At(1);
  EXPECT_TRUE(red->Pinned());
  EXPECT_FALSE(Window().Tabs().At(2)->Pinned());
  EXPECT_TRUE(RunUntil([&] { return Window().TabRect(1).get_width() < 30 && AllRed(IconOnScreen(1)); },
                       "the pinned tab drawn as its icon"));
  Close();
}

TEST_F(TabFacesTest, ASleepingTabIsDrawnALittleLighterAndKeepsItsCaptionAndIcon) {
  ServeRedPage();
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  Window().OpenTab(server.Url("/red"), "red");
  Window().OpenTab(server.Url("/title?t=front"), "front");
  ASSERT_TRUE(RunUntil([&] { return AllRed(IconOnScreen(1)); }, "the red tab's icon"));
  const auto darkest_ink = [&] {
    const Gdk::Rectangle caption = ZonesOfTab(1).caption;
    int darkest = 255;
    // The square has to fit inside the caption zone: one of 100 by 18 gives a side of 18 - 2 = 16.
    // The result is the lowest single channel in it, so black text gives a value near 0.
    for (const Rgb& c : ScreenColours(Centre(caption), std::min(caption.get_width(), caption.get_height()) - 2))
      darkest = std::min({darkest, c.r, c.g, c.b});
    return darkest;
  };
  ASSERT_LT(darkest_ink(), 60) << "awake, the caption is black";
  TTabSheet* sheet = Window().Tabs().At(1);
  const std::string caption = sheet->Caption();
  sheet->SetAsleep(true);  // as the tab gives its page back
  EXPECT_TRUE(RunUntil([&] { return darkest_ink() > 90; }, "the lighter caption"));
  // Red, faded towards the tab's own light colour.
  const auto faded_red = [&] {
    const std::vector<Rgb> icon = IconOnScreen(1);
    // all_of is true for an empty list, so a failed grab has to be turned away first.
    return !icon.empty() && std::all_of(icon.begin(), icon.end(), [](const Rgb& c) {
      // Red mixed half with white is about (255, 127, 127) and passes. Full red fails for too
      // little green, and a bare light background for too much.
      return c.r > 200 && c.g > 80 && c.g < 170 && c.b > 80 && c.b < 170;
    });
  };
  EXPECT_TRUE(RunUntil(faded_red, "the lighter icon"));
  EXPECT_EQ(sheet->Caption(), caption);
  sheet->SetAsleep(false);
  EXPECT_TRUE(RunUntil([&] { return darkest_ink() < 60 && AllRed(IconOnScreen(1)); }, "the tab drawn as before"));
}

TEST_F(TabFacesTest, TheTabMenuCopiesClosesToTheRightAndReopensTheTabPressed) {
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  for (const char* title : {"zero", "two", "three"})
    Window().OpenTab(server.Url(std::string("/title?t=") + title), title);
  // Tab 1 opened on "zero" and now goes on to "one", which gives it the history that its copy is
  // later checked for.
  TWebbrowser* first = BrowserOfTab(1);
  first->Navigate(server.Url("/title?t=one"));
  // Just after Navigate the title may still be that of the old page, so both the end of the load
  // and the new title are awaited.
  ASSERT_TRUE(RunUntil([&] { return !first->LoadUnderWay() && first->FTitle == "one"; }, "page one"));
  // Brings "three" to the front, so the menu is used on a tab that is not the current one.
  Click(OnCaption(3));

  ChooseFromTabMenu(1, "复制标签页");
  // The order is now start, one, copy, two, three.
  ASSERT_EQ(Window().Tabs().Count(), 5);
  EXPECT_EQ(Window().Tabs().ActiveIndex(), 2) << "the copy comes right after its tab, in front";
  ASSERT_TRUE(WaitIdle(BrowserOfTab(2), "the copy"));
  EXPECT_EQ(BrowserOfTab(2)->LocationURL(), server.Url("/title?t=one"));
  EXPECT_EQ(BrowserOfTab(2)->FTitle, "one");
  // The copy has the page's history: Back goes to the page before.
  ASSERT_TRUE(RunUntil([&] { return Window().btnBack.get_sensitive(); }, "the copy's back button"));
  // The button acts on the tab in front, which is the copy.
  Click(Window().btnBack);
  EXPECT_TRUE(RunUntil([&] { return !BrowserOfTab(2)->LoadUnderWay() && BrowserOfTab(2)->FTitle == "zero"; },
                       "the copy back on page zero"));

  ChooseFromTabMenu(2, "关闭右侧标签页");
  ASSERT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 3; }, "the tabs right of the copy to close"));
  // Going back in the copy has left the original on its own page.
  EXPECT_EQ(BrowserOfTab(1)->FTitle, "one");
  EXPECT_EQ(BrowserOfTab(2)->FTitle, "zero");

  ChooseFromTabMenu(0, "重新打开关闭的标签页");
  ASSERT_EQ(Window().Tabs().Count(), 4);
  // One command closed both tabs, and either of them may be the one that comes back. It is looked
  // for in the current browser, so it must also open in front.
  EXPECT_TRUE(RunUntil(
      [&] { return Window().CurrentBrowser()->FTitle == "two" || Window().CurrentBrowser()->FTitle == "three"; },
      "a closed tab to come back"));
}

}  // namespace
}  // namespace velnor::testing
