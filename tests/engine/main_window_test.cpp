// The main window from start to shutdown: captions, layout, menus, typed
// addresses, the muted navigation sound.
#include <gtkmm/accellabel.h>
#include <gtkmm/menubutton.h>

#include <chrono>
#include <cstdint>

#include "platform/process/application.h"
#include "platform/process/product.h"
#include "platform/process/window_animation.h"
#include "platform/registry/browser_settings.h"
#include "platform/registry/registry.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// The tests below seed this key to see what a run does with it: replaced while the window is up,
// put back by Close(), left as it was when start-up stops early, and not created when it was
// missing.
constexpr const char* kSoundKey = "AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current";

// Reads text column 0 of the list's model in row order, so duplicates and order survive for the
// comparison. The popup need not be open, and an empty model gives an empty vector.
std::vector<std::string> ComboItems(Gtk::ComboBoxText& combo) {
  std::vector<std::string> items;
  auto model = combo.get_model();
  for (const auto& row : model->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    items.push_back(text);
  }
  return items;
}

// The label comes back with its mnemonic underscore, which is why the expected captions contain
// parts such as "(_O)".
std::string ItemCaption(Gtk::MenuItem& item) { return item.get_label(); }

// Builds the window itself instead of calling Start(), so that the caption can be read before the
// main loop has run and a page title has replaced it. AppVersion is set first because the caption
// ends in it: 1.1f shows as "V1.1".
TEST_F(MainWindowTest, StartsWithOneTabGoingHomeAndTheProductCaption) {
  AppVersion = 1.1f;
  TfrmMyBrowser window;
  // Before any page has reported a title.
  EXPECT_EQ(window.get_title(), "Velnor浏览器 - Velnor浏览器2011 V1.1");
  EXPECT_EQ(window.Tabs().Count(), 1);
  EXPECT_EQ(window.PageControl.get_n_pages(), 1);
  EXPECT_EQ(window.FActiveBrowser.get(), window.WebBrowser1);
  EXPECT_EQ(window.CurrentBrowser(), window.WebBrowser1);
  WaitIdle(window.WebBrowser1, "the home page");
  // A fresh profile has no home page: the first tab shows the new-tab page.
  EXPECT_EQ(window.WebBrowser1->LocationURL(), kNewTabAddress);
}

TEST_F(MainWindowTest, TheFirstTabShowsTheConfiguredHomePage) {
  // Written before Start(), because the first tab picks its address while the window is starting.
  SetRegistryString(browser_settings::kMainKey, "Start Page", server.Url("/title?t=Home"));
  Start();
  EXPECT_EQ(Window().WebBrowser1->LocationURL(), server.Url("/title?t=Home"));
  RunUntil([&] { return Window().get_title() == "Home - Velnor浏览器2011 V1.1"; }, "the home page's caption");
}

TEST_F(MainWindowTest, TheRegionsHaveTheirDesignedSizesAndTheAddressBoxFollowsTheWidth) {
  Start();
  EXPECT_EQ(Window().ScrollBox1.get_allocated_height(), 33);
  EXPECT_EQ(Window().SbURL.get_allocated_height(), 41);
  EXPECT_EQ(Window().StatusBar1.get_allocated_height(), 19);
  EXPECT_EQ(Window().SbTooBar.get_allocated_width(), 481);
  EXPECT_EQ(Window().Panel1.get_allocated_width(), 68);
  // One step wider, then one much narrower, so the box has to both grow and shrink: 1000 gives
  // 850, 1200 gives 1050, 800 gives 650. With its left edge fixed at 72, that leaves 78 pixels to
  // its right at each width.
  for (int width : {1000, 1200, 800}) {
    // A maximized window would not take the size asked for in the next line.
    Window().unmaximize();
    Window().resize(width, 700);
    // Sizes arrive through the main loop, so the window's own width is awaited first and the box's
    // layout after it.
    RunUntil([&] { return Window().get_allocated_width() == width; }, "the window to take its width");
    RunUntil([&] { return Window().CmbURL.get_allocated_width() == width - 150; },
             "the address box to be " + std::to_string(width - 150) + " wide");
    int x = 0;
    int y = 0;
    Window().CmbURL.translate_coordinates(Window(), 0, 0, x, y);
    EXPECT_EQ(x, 72);
  }
}

namespace {

// The opacity the window asks of the window manager; 1 when it asks nothing.
double WindowManagerOpacity(Gtk::Window& window) {
  // The window must already be realized, since its GDK window is used without a null check.
  GdkAtom type = nullptr;
  int format = 0;
  int length = 0;
  guchar* data = nullptr;
  // Reads from offset 0 without deleting the property; GDK rounds the length of 1 up to one whole
  // 32-bit item. The call fails when the property is not set, and that counts as fully opaque.
  if (!gdk_property_get(window.get_window()->gobj(), gdk_atom_intern_static_string("_NET_WM_WINDOW_OPACITY"),
                        gdk_atom_intern_static_string("CARDINAL"), 0, 1, FALSE, &type, &format, &length, &data))
    return 1.0;
  // Xlib hands 32-bit items over in longs, sign-extended.
  const double opacity = static_cast<double>(static_cast<std::uint32_t>(*reinterpret_cast<long*>(data))) / 0xffffffffu;
  // GDK allocates the data for the caller, so it is freed here, after the number has been taken
  // out. On the early return above nothing was allocated.
  g_free(data);
  // Full opacity, 0xffffffff, arrives as -1 in a 64-bit long. Narrowed to 32 bits it is 4294967295
  // again and divides to exactly 1.0; left signed it would come out just below zero, and a wait
  // for 1.0 would not end.
  return opacity;
}

}  // namespace

TEST_F(MainWindowTest, ShowAnimatedFadesInOverHalfASecondWithoutRepaintingTheWindow) {
  AppVersion = 1.1f;
  TfrmMyBrowser window;
  int repaints = 0;
  // Connected ahead of the default handler, hence the last argument, and before the window is
  // shown, so the first paint is counted too. Returning false lets the normal drawing go on.
  window.PageControl.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        ++repaints;
        return false;
      },
      false);
  // Taken before the fade begins, so the measured time cannot come out shorter than the fade
  // itself. The check allows 50 ms less than the half second.
  const auto start = std::chrono::steady_clock::now();
  ShowAnimated(window);
  EXPECT_TRUE(window.get_visible());
  // Also proves that the property was set at all: without it the helper answers 1.0 and this
  // fails.
  EXPECT_LT(WindowManagerOpacity(window), 0.5);
  RunUntil([&] { return WindowManagerOpacity(window) >= 1.0; }, "the fade-in to end");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
  // Some thirty steps of fading; a repaint for each would hold up pages that
  // have not painted yet.
  EXPECT_LT(repaints, 10);
}

TEST_F(MainWindowTest, CaptionsComeFromTheCaptionTable) {
  Start();
  EXPECT_EQ(Window().LblHightLight.get_text(), "高亮查找");
  EXPECT_EQ(Window().LblAdress.get_text(), "地址");
  EXPECT_EQ(ItemCaption(Window().InternetOptions1), "Internet 选项(_O)");
  EXPECT_EQ(ItemCaption(Window().MnDemo), "实例演示(_D)");
  EXPECT_EQ(ItemCaption(Window().VumoAbout), "关于Velnor浏览器(_A)");
  EXPECT_EQ(ItemCaption(Window().MnExit), "关闭(_C)");
  EXPECT_EQ(Window().btnBack.get_tooltip_text(), "后退");
}

TEST_F(MainWindowTest, TheMenuToolBarHasSixButtonsAndTheMenusTheirItems) {
  Start();
  std::vector<std::string> captions;
  for (Gtk::MenuButton* button : Window().ToolBarMenuButtons) captions.push_back(button->get_label());
  EXPECT_EQ(captions, (std::vector<std::string>{"收藏", "搜索", "邮箱", "历史", "工具", "帮助"}));

  const auto captions_of = [](Gtk::Menu& menu) {
    std::vector<std::string> out;
    for (Gtk::Widget* child : menu.get_children()) {
      auto* item = dynamic_cast<Gtk::MenuItem*>(child);
      // The separator is tested first because it is a MenuItem as well and would otherwise be
      // listed by its label. "?" marks a child that is no menu item.
      out.push_back(dynamic_cast<Gtk::SeparatorMenuItem*>(child) ? "-" : item ? item->get_label() : "?");
    }
    return out;
  };
  EXPECT_EQ(captions_of(Window().N34.Submenu),
            (std::vector<std::string>{"百度搜索", "谷歌搜索", "必应搜索", "搜狗搜索", "soso搜搜"}));
  const auto mail = captions_of(Window().N41.Submenu);
  ASSERT_EQ(mail.size(), 8u);
  // Searching backwards from position 0 can match only at the very start, so the result is 0 for a
  // caption beginning with "@" and npos for others.
  for (const auto& caption : mail) EXPECT_EQ(caption.rfind('@', 0), 0u) << caption;
  EXPECT_EQ(captions_of(Window().Extras1.Submenu),
            (std::vector<std::string>{"-", "查找文本", "源文件(_C)", "下载(_D)", "Internet 选项(_O)"}));
  EXPECT_EQ(captions_of(Window().MnHelp.Submenu),
            (std::vector<std::string>{"实例演示(_D)", "关于Velnor浏览器(_A)", "-", "关闭(_C)"}));
  EXPECT_EQ(captions_of(Window().PmApp), (std::vector<std::string>{"打开所在的文件夹"}));

  // F1 is shown beside the demonstration item, but it is no key of the window.
  auto* accel = dynamic_cast<Gtk::AccelLabel*>(Window().MnDemo.get_child());
  ASSERT_NE(accel, nullptr);
  guint key = 0;
  Gdk::ModifierType mods{};
  accel->get_accel(key, mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_F1));
}

TEST_F(MainWindowTest, TheAddressListHoldsTheTypedAddressesInRegistryOrder) {
  SetRegistryString(browser_settings::kTypedUrlsKey, "url1", "http://b.example/");
  SetRegistryString(browser_settings::kTypedUrlsKey, "url2", "http://a.example/");
  SetRegistryString(browser_settings::kTypedUrlsKey, "url3", "http://b.example/");  // not de-duplicated
  Start();
  const std::vector<std::string> expected{"http://b.example/", "http://a.example/", "http://b.example/"};
  EXPECT_EQ(ComboItems(Window().CmbURL), expected);
  // Gives the edit part the keyboard, so that the text typed next lands there and can be checked
  // after the list has been refilled twice.
  Click(*Window().CmbURL.get_entry());
  TypeText("typed text");
  // Dropped down twice with its button: the list is filled anew each time.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    Click(CentreOf(AddressDropDownButton()));
    ASSERT_TRUE(RunUntil([&] { return Window().CmbURL.property_popup_shown().get_value(); }, "the list"));
    EXPECT_EQ(ComboItems(Window().CmbURL), expected);  // each once
    PressKey(GDK_KEY_Escape);
    // The list has to be closed before the next round, or the second click on the button would
    // meet an open popup.
    ASSERT_TRUE(RunUntil([&] { return !Window().CmbURL.property_popup_shown().get_value(); }, "the list to close"));
  }
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), "typed text");  // the edit part stays
}

TEST_F(MainWindowTest, WithoutTypedAddressesTheListIsEmptyAndTheSoundIsStillMuted) {
  SetRegistryString(kSoundKey, "", "/usr/share/sounds/navigate.wav");
  Start();
  EXPECT_TRUE(ComboItems(Window().CmbURL).empty());
  EXPECT_EQ(RegistryString(kSoundKey, ""), "");
  Close();
  // Muting lasts only for the run: closing the window must bring back the value stored before the
  // start.
  EXPECT_EQ(RegistryString(kSoundKey, ""), "/usr/share/sounds/navigate.wav");
}

TEST_F(MainWindowTest, AnUnreadableTypedAddressStopsTheStartUpStepsAfterIt) {
  // A value that is not text ends the list at that value; the steps after it
  // in start-up are skipped, so the sound is not muted for this run.
  SetRegistryString(browser_settings::kTypedUrlsKey, "url1", "http://first.example/");
  {
    // The string helper cannot write a number, so the value is written directly. The key is opened
    // without creating it, which works because url1 has just made it, and the block ends the
    // registry object's life before the window starts.
    platform::TRegistry registry(platform::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(browser_settings::kTypedUrlsKey, false));
    platform::RegistryValue number;
    number.name = "url2";
    number.type = platform::REG_DWORD;
    number.data = {1, 0, 0, 0};
    registry.WriteValue(number);
  }
  // A good address behind the bad one: had the reading merely skipped url2, this one would show up
  // in the list.
  SetRegistryString(browser_settings::kTypedUrlsKey, "url3", "http://third.example/");
  SetRegistryString(kSoundKey, "", "ding.wav");
  Start();
  EXPECT_EQ(ComboItems(Window().CmbURL), (std::vector<std::string>{"http://first.example/"}));
  EXPECT_EQ(RegistryString(kSoundKey, ""), "ding.wav");
}

TEST_F(MainWindowTest, AMissingSoundKeyIsNeverCreated) {
  Start();
  // Closing is part of the test, since both the muting at start and the restoring at the end could
  // create the key.
  Close();
  platform::TRegistry registry(platform::HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.KeyExists(kSoundKey));
}

TEST_F(MainWindowTest, ChoosingCloseInTheHelpMenuEndsTheRun) {
  Start();
  Gtk::MenuButton& help = *Window().ToolBarMenuButtons.at(5);
  // The menus are reached by position, so this stops the test if the sixth button is no longer the
  // help menu.
  ASSERT_EQ(help.get_label(), "帮助");
  // The menu must be on screen before the item is clicked, because the click goes to the item's
  // place on the screen.
  ASSERT_TRUE(OpenToolBarMenu(help, Window().MnHelp.Submenu));
  ClickItem(Window().MnExit);
  EXPECT_TRUE(RunUntil([] { return Application::Instance().Terminated(); }, "the run to end"));
  EXPECT_FALSE(Window().get_visible());
}

}  // namespace
}  // namespace velnor::testing
