// The favorites menu over a real Favorites folder and real GTK menus: what
// it lists and how, what choosing an entry gives, and the add and organize
// commands with their dialogs.
#include "shell/favorites_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "platform/process/product.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/add_favorite_dialog.h"
#include "shell/organize_favorites_dialog.h"
#include "tests/engine/menu_test_support.h"
#include "tests/fixtures/browser_harness.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// The underscore marks the letter after it as the mnemonic, and the tests compare captions with
// the underscore still in them.
constexpr const char* kAddCaption = "添加到收藏夹(_A)";
constexpr const char* kOrganizeCaption = "整理收藏夹(_O)";

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns. Binary mode leaves the \r\n of shortcut files as given.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// `count` shortcuts named by `name_format` (one %d) to http://<host><i>/.
void WriteNumberedShortcuts(const fs::path& folder, const char* name_format, const std::string& host, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    // The formats used pad with zeros, as in "Page 0007.url", so that order by name is also order
    // by number; the sorting check on the long folder relies on this.
    std::snprintf(name, sizeof name, name_format, i);
    Write(folder / name, "[InternetShortcut]\r\nURL=http://" + host + std::to_string(i) + "/\r\n");
  }
}

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void AddShortcut(const fs::path& file, const std::string& url) {
  fs::create_directories(file.parent_path());
  // ASSERT_TRUE returns from this helper only, and needs it to return void: after a failed write
  // the test is marked failed but runs on.
  ASSERT_TRUE(platform::WriteUrlShortcut(file, url)) << file;
}

// A folder the shell shows as a channel shortcut.
void AddChannel(const fs::path& folder) {
  fs::create_directories(folder);
  Write(folder / "desktop.ini", "[Channel]\r\nCDFURL=http://channel.example/\r\n");
}

// Lists one level, folders included. The set lets a test compare the folder before and after a
// command to find what was added.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Each test fills an emptied Favorites folder on disk, then calls Build, which hangs a new
// TFavoritesMenu on the root menu and records every choice in `chosen` instead of loading it. What
// is on disk at Build is what the root shows, so files must be made first, or RebuildMenu called
// after. Entries and Entry look items up by caption, and tests look them up again after a rebuild
// rather than keep the old ones.
class FavoritesMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillCaptionTable();
    favorites = platform::FileSystemFolder::FavoritesDirectory();
    fs::remove_all(favorites);
    fs::create_directories(favorites);
  }

  TFavoritesMenu& Build() {
    menu = std::make_unique<TFavoritesMenu>(nullptr);
    menu->FavoritesRootItem = &root;
    // With this handler set, a choice ends up in `chosen` as the item and its address. A test that
    // wants the browser to load the page must clear the handler after Build.
    menu->OnURLSelected = [this](Gtk::Widget* sender, const std::string& url) { chosen.emplace_back(sender, url); };
    menu->BuildMenu();
    return *menu;
  }

  // The entries of the root, after the commands and the separator.
  std::vector<std::string> Entries() {
    std::vector<std::string> shown = Shown(root);
    // The three items dropped are the add command, the organize command and the separator. A
    // shorter menu is returned as it is, so the erase cannot run past the end.
    if (shown.size() >= 3) shown.erase(shown.begin(), shown.begin() + 3);
    return shown;
  }

  TShellMenuItem& Entry(Gtk::MenuShell& menu_shell, const std::string& caption) {
    TShellMenuItem* item = FindEntry(menu_shell, caption);
    // Throwing fails the test with the missing caption named, and lets callers use the result as a
    // reference without a check.
    if (!item) throw std::runtime_error("no entry " + caption);
    return *item;
  }

  fs::path favorites;
  Gtk::Menu root;  // before the menu: it outlives it
  std::unique_ptr<TFavoritesMenu> menu;
  std::vector<std::pair<Gtk::Widget*, std::string>> chosen;
};

TEST_F(FavoritesMenuTest, AnEmptyFolderShowsTheCommandsASeparatorAndADisabledEmptyItem) {
  Build();
  EXPECT_THAT(Shown(root), ElementsAre(kAddCaption, kOrganizeCaption, "-", " (Empty) |disabled"));
  // The access keys are the toolkit's mnemonics.
  EXPECT_TRUE(FindCommand(root, kAddCaption)->get_use_underline());
  EXPECT_TRUE(FindCommand(root, kOrganizeCaption)->get_use_underline());
  // The width is in bytes, and the cases of the caption test below are built around 14.
  EXPECT_EQ(menu->MaxWidth, 14);
}

TEST_F(FavoritesMenuTest, FoldersComeFirstThenNamesWithoutRegardToCaseAndChannelsAreLeftOut) {
  fs::create_directories(favorites / "zeta");
  fs::create_directories(favorites / "Delta");
  AddChannel(favorites / "Channel");
  AddShortcut(favorites / "beta.url", "http://b/");
  AddShortcut(favorites / "Alpha.url", "http://a/");
  AddShortcut(favorites / "gamma.url", "http://g/");
  Write(favorites / ".hidden.url", "[InternetShortcut]\r\nURL=http://h/\r\n");
  Build();
  // Seven things were made and five are shown: the channel folder and the name starting with a dot
  // are missing.
  EXPECT_THAT(Entries(), ElementsAre("Delta >", "zeta >", "Alpha", "beta", "gamma"));
  // Each entry item's tag indexes its own record.
  for (TShellMenuItem* item : EntryItems(root)) {
    // The range is asserted before the tag is used as an index. A negative tag turns into a huge
    // number in the cast and fails here too.
    ASSERT_LT(static_cast<std::size_t>(item->Tag()), menu->Entries().size());
    EXPECT_EQ(menu->Entries()[static_cast<std::size_t>(item->Tag())].IsFolder, item->get_submenu() != nullptr);
  }
}

TEST_F(FavoritesMenuTest, AFolderOfOnlyChannelShortcutsShowsEmpty) {
  AddChannel(favorites / "Feeds" / "One");
  AddChannel(favorites / "Feeds" / "Two");
  Build();
  // "Feeds" has no desktop.ini of its own, so it is listed as an ordinary folder. Both folders
  // inside are channels, and leaving them out must give the same disabled item as a folder with
  // nothing in it.
  ASSERT_THAT(Entries(), ElementsAre("Feeds >"));
  EXPECT_THAT(Shown(OpenFolder(Entry(root, "Feeds"))), ElementsAre(" (Empty) |disabled"));
}

TEST_F(FavoritesMenuTest, CaptionsLongerThanFourteenBytesAreCutBetweenCharacters) {
  // Bytes are counted as GB18030 counts them: two for a Chinese character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abcdefghijklmn", "abcdefghijklmn"},           // 14 bytes: whole
      {"abcdefghijklmnO", "abcdefghijklmn..."},       // 15 bytes: 14 and "..."
      {"一二三四五六七", "一二三四五六七"},           // 7 characters, 14 bytes
      {"一二三四五六七八", "一二三四五六七..."},      // 8 characters
      {"a一二三四五六七", "a一二三四五六..."},        // the cut would split a character
      {"ab一二三四五六", "ab一二三四五六"},           // 14 bytes, mixed
      {"文件夹的名字也一样长", "文件夹的名字也..."},  // a folder
  };
  std::vector<std::string> expected;
  // In "a一二三四五六七" the 14th byte is the first half of 七, so the cut falls back to 13 bytes: one for
  // the letter and twelve for six characters.
  for (const auto& [name, caption] : cases) {
    if (name.starts_with("文件夹")) {
      fs::create_directories(favorites / name);
      expected.push_back(caption + " >");
    } else {
      // The ".url" is not part of the caption and does not count towards the 14 bytes, while a
      // folder's whole name does.
      AddShortcut(favorites / (name + ".url"), "http://x/");
      expected.push_back(caption);
    }
  }
  Build();
  // Only the cutting is tested here, so the order of the captions is left open.
  EXPECT_THAT(Entries(), UnorderedElementsAreArray(expected));
}

TEST_F(FavoritesMenuTest, ASubmenuIsFilledOnceAndKeepsItsEntriesUntilTheNextRebuild) {
  AddShortcut(favorites / "News" / "first.url", "http://first/");
  Build();
  TShellMenuItem& news = Entry(root, "News");
  EXPECT_THAT(Shown(OpenFolder(news)), ElementsAre("first"));
  // The number of records shows whether a second opening read the folder again: new records would
  // be added even if the items looked the same.
  const std::size_t records = menu->Entries().size();
  EXPECT_THAT(Shown(OpenFolder(news)), ElementsAre("first"));
  EXPECT_EQ(menu->Entries().size(), records);

  // Changes made outside the program show after a rebuild only.
  fs::remove(favorites / "News" / "first.url");
  AddShortcut(favorites / "News" / "second.url", "http://second/");
  EXPECT_THAT(Shown(OpenFolder(news)), ElementsAre("first"));
  menu->RebuildMenu();
  EXPECT_THAT(Shown(root), ElementsAre(kAddCaption, kOrganizeCaption, "-", "News >"));
  // The item is looked up again because `news` belongs to the menu from before the rebuild.
  EXPECT_THAT(Shown(OpenFolder(Entry(root, "News"))), ElementsAre("second"));
}

TEST_F(FavoritesMenuTest, ALongFolderShowsFiveHundredEntriesToAMenuWithTheRestBehindMore) {
  // A full menu holds 499 entries and the item for the rest: 1203 - 499 leaves 704, and 704 - 499
  // leaves 205, which fit in the third menu without another such item.
  constexpr int kCount = 1203;
  WriteNumberedShortcuts(favorites, "Page %04d.url", "page", kCount);
  Build();
  std::vector<std::string> all;
  Gtk::MenuShell* menu_shell = &root;
  std::vector<std::string> more_captions;
  // OpenFolder returns a reference, so the pointer does not become null and the loop ends by the
  // break, with `menu_shell` left on the last menu for the checks below.
  while (menu_shell) {
    const std::vector<TShellMenuItem*> entries = EntryItems(*menu_shell);
    EXPECT_LE(entries.size(), kMaxEntriesPerMenu);
    for (TShellMenuItem* item : entries) all.push_back(item->Caption());
    Gtk::MenuItem* more = dynamic_cast<Gtk::MenuItem*>(menu_shell->get_children().back());
    // The item for the rest is a plain menu item with a submenu. If the last child is a
    // TShellMenuItem it is an ordinary entry, and the chain ends there.
    if (!more || dynamic_cast<TShellMenuItem*>(more) || !more->get_submenu()) break;
    more_captions.push_back(more->get_label());
    menu_shell = &OpenFolder(*more);
  }
  EXPECT_THAT(more_captions, ElementsAre("更多 (704 项)", "更多 (205 项)"));
  // Opened again, the rest behind "更多" is not added twice.
  auto* first_more = dynamic_cast<Gtk::MenuItem*>(root.get_children().back());
  EXPECT_EQ(EntryItems(OpenFolder(*first_more)).size(), kMaxEntriesPerMenu - 1);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // The last entry, two menus down, resolves like any other.
  Choose(*menu_shell, *FindEntry(*menu_shell, "Page 1202"));
  EXPECT_THAT(chosen, ElementsAre(std::pair<Gtk::Widget*, std::string>(FindEntry(*menu_shell, "Page 1202"),
                                                                       "http://page1202/")));
}

// A folder grown or damaged by other programs: many entries, deep nesting,
// names that are not UTF-8, entries that cannot be read or resolved, and
// FIFOs where files are expected. The menu builds without hanging; how fast
// it builds over 10,000 shortcuts is the menus benchmark's to say.
TEST_F(FavoritesMenuTest, AHostileFolderOfTenThousandEntriesBuildsItsMenuWithoutHanging) {
  constexpr int kCount = 10000;
  WriteNumberedShortcuts(favorites, "Site %05d.url", "site", kCount);
  fs::path deep = favorites / "Deep";
  // Gives L1 to L100, each inside the one before, with a single shortcut at the bottom.
  for (int level = 1; level <= 100; ++level) deep /= "L" + std::to_string(level);
  AddShortcut(deep / "bottom.url", "http://bottom/");
  // The byte FF cannot occur in UTF-8, so the caption is expected to show U+FFFD in its place.
  Write(favorites / "Bad\xFF name.url", "[InternetShortcut]\r\nURL=http://bad-name/\r\n");
  // C3 opens a two-byte sequence, but 28 is "(" and cannot continue it. Only the C3 is replaced,
  // and the bracket stays in the caption.
  fs::create_directories(favorites / "Folder \xC3\x28");
  // Unreadable by mode. Root reads them anyway (as CI runs), so the entries
  // below also fail for reasons mode bits do not decide: a link that loops
  // and links to nothing.
  Write(favorites / "Locked.url", "[InternetShortcut]\r\nURL=http://locked/\r\n");
  fs::permissions(favorites / "Locked.url", fs::perms::none);
  AddShortcut(favorites / "Locked folder" / "inside.url", "http://inside/");
  fs::permissions(favorites / "Locked folder", fs::perms::none);
  // A relative link target is resolved from the link's own folder, so each of these two links
  // points to itself.
  fs::create_symlink("Loop.url", favorites / "Loop.url");
  fs::create_symlink("Loop dir", favorites / "Loop dir");
  fs::create_symlink(favorites / "no such file.url", favorites / "Dangling.url");
  fs::create_symlink(favorites / "no such folder", favorites / "Dangling dir");
  // Opened for reading, a FIFO waits for a writer forever.
  ASSERT_EQ(::mkfifo((favorites / "desktop.ini").c_str(), 0600), 0);
  fs::create_directories(favorites / "Pipes");
  ASSERT_EQ(::mkfifo((favorites / "Pipes" / "desktop.ini").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((favorites / "Pipes" / "Pipe.url").c_str(), 0600), 0);

  // A hang fails the test instead of holding up the run.
  ::alarm(60);
  // SIGALRM ends the process by default, so the 60 seconds cover everything from here to alarm(0),
  // including the walk down the deep folder.
  Build();

  // GTK text must be UTF-8, so each caption has to be valid whatever bytes the file name holds.
  const std::vector<std::string> entries = Entries();
  for (const std::string& caption : entries) EXPECT_TRUE(g_utf8_validate(caption.c_str(), -1, nullptr)) << caption;
  // Folders first; links to nothing or to themselves are no folders.
  ASSERT_GE(entries.size(), 11u);
  // Four folders, six odd entries and the first numbered shortcut make the eleven. "Dangling dir"
  // and "Loop dir" have no " >" because they do not resolve to a folder, and the FIFO named
  // desktop.ini is not listed.
  EXPECT_THAT(std::vector<std::string>(entries.begin(), entries.begin() + 11),
              ElementsAre("Deep >", "Folder \xEF\xBF\xBD( >", "Locked folder >", "Pipes >", "Bad\xEF\xBF\xBD name",
                          "Dangling", "Dangling dir", "Locked", "Loop", "Loop dir", "Site 00000"));
  // The FIFO with a shortcut's name is listed by that name, while the desktop.ini beside it is
  // left out.
  EXPECT_THAT(Shown(OpenFolder(Entry(root, "Pipes"))), ElementsAre("Pipe"));
  // Root reads a folder whatever its mode; anyone else sees it empty.
  EXPECT_THAT(Shown(OpenFolder(Entry(root, "Locked folder"))),
              ElementsAre(::geteuid() == 0 ? "inside" : " (Empty) |disabled"));

  // All the way down.
  Gtk::MenuShell* level = &OpenFolder(Entry(root, "Deep"));
  // A submenu's entries are looked up only after it has been opened, so the walk goes one level at
  // a time. Entry throws at the first level that is missing.
  for (int depth = 1; depth <= 100; ++depth) level = &OpenFolder(Entry(*level, "L" + std::to_string(depth)));
  EXPECT_THAT(Shown(*level), ElementsAre("bottom"));
  Choose(*level, Entry(*level, "bottom"));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].second, "http://bottom/");
  ::alarm(0);
  // Without access to this folder, the next SetUp could not remove what is inside it unless run as
  // root.
  fs::permissions(favorites / "Locked folder", fs::perms::owner_all);
}

TEST_F(FavoritesMenuTest, ChoosingAnEntryRaisesItsAddressOrItsLinkTarget) {
  // The target lies beside the Favorites folder, not in it, so only the link to it appears in the
  // menu.
  const fs::path target = favorites.parent_path() / "page.html";
  Write(target, "<p>local</p>");
  AddShortcut(favorites / "web.url", "http://example.com/a?b=c");
  fs::create_symlink(target, favorites / "linked");
  Write(favorites / "notes.txt", "neither kind of shortcut");
  Write(favorites / "broken.lnk", "not a shell link");
  AddShortcut(favorites / "Sub" / "deep.url", "http://deep.example/");
  Build();

  // A choice that gives no address still reaches the handler, with an empty string. "notes.txt"
  // keeps its extension in the caption, while ".url" and ".lnk" are dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"web", "http://example.com/a?b=c"},
      {"linked", target.string()},
      {"notes.txt", ""},
      {"broken", ""},
  };
  for (const auto& [caption, url] : cases) {
    SCOPED_TRACE(caption);
    // Cleared for each case so that the size check proves this choice raised exactly one call.
    chosen.clear();
    TShellMenuItem& item = Entry(root, caption);
    Choose(root, item);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, &item);
    EXPECT_EQ(chosen[0].second, url);
  }
  chosen.clear();
  Gtk::Menu& sub = OpenFolder(Entry(root, "Sub"));
  Choose(sub, Entry(sub, "deep"));
  EXPECT_THAT(chosen,
              ElementsAre(std::pair<Gtk::Widget*, std::string>(FindEntry(sub, "deep"), "http://deep.example/")));
  // Choosing does not rebuild: the same items are there.
  EXPECT_EQ(FindEntry(root, "web"), &Entry(root, "web"));
}

TEST_F(FavoritesMenuTest, WithoutAHandlerAnEntryLoadsInTheBrowserWhileThereIsOne) {
  TestServer server;
  AddShortcut(favorites / "page.url", server.Url("/title?t=fav"));
  BrowserHarness harness;
  Build();
  // Build sets a handler, and it must be gone for the choice to go to the browser.
  menu->OnURLSelected = nullptr;
  menu->Webbrowser = harness.BrowserPtr();
  Choose(root, Entry(root, "page"));
  RunUntil([&] { return harness.Browser().LocationURL() == server.Url("/title?t=fav"); }, "the favorite to load");

  harness.DestroyBrowser();
  // The menu is a member of the fixture and outlives the browser, so its reference must become
  // null when the browser is destroyed.
  EXPECT_EQ(menu->Webbrowser.get(), nullptr);
  Choose(root, Entry(root, "page"));  // nothing to load it in: nothing happens
  menu->AddFavoritesClick();
  // Without a browser the add command does nothing at all. With a browser that has no address it
  // shows a message, as the next test checks.
  EXPECT_EQ(menu->MessageBox(), nullptr);
  EXPECT_EQ(menu->AddDialog(), nullptr);
}

TEST_F(FavoritesMenuTest, TheAddCommandWithoutAnAddressShowsTheMessageAndNothingElse) {
  AddShortcut(favorites / "kept.url", "http://kept/");
  BrowserHarness harness;  // has loaded nothing
  Build();
  menu->Webbrowser = harness.BrowserPtr();
  ASSERT_EQ(harness.Browser().LocationURL(), "");
  // The widget pointers are kept so that the comparison below tells the same items from new ones
  // with equal captions.
  const std::vector<Gtk::Widget*> before = root.get_children();

  Choose(root, *FindCommand(root, kAddCaption));
  ASSERT_NE(menu->MessageBox(), nullptr);
  EXPECT_TRUE(menu->MessageBox()->get_visible());
  EXPECT_EQ(menu->MessageBox()->property_text().get_value(), "没有选择任何网页");
  EXPECT_EQ(menu->AddDialog(), nullptr);
  EXPECT_EQ(root.get_children(), before);  // not rebuilt
  menu->MessageBox()->response(Gtk::RESPONSE_OK);
  // Answering hides the box but keeps the object, which is why it can still be asked here.
  EXPECT_FALSE(menu->MessageBox()->get_visible());
}

TEST_F(FavoritesMenuTest, AddingAPageWritesASafeUniqueShortcutInTheFavoritesAndRebuilds) {
  TestServer server;
  BrowserHarness harness;
  harness.Load(server.Url("/title?t=page"));
  // The shortcuts are compared with the address the browser reports, not with the one requested.
  const std::string url = harness.Browser().LocationURL();
  Write(favorites / "Taken.url", "[InternetShortcut]\r\nURL=http://already-here/\r\n");
  Build();
  menu->Webbrowser = harness.BrowserPtr();

  // The titles try a path that climbs out, separators, a leading dot, 500 bytes, control
  // characters and no text at all. "Taken" comes twice and the file exists already, so the two
  // adds must become "Taken (2).url" and "Taken (3).url".
  const std::string titles[] = {
      "../../etc/passwd", "a/b\\c", ".hidden", std::string(500, 'w'), "ctl\x01\x02\r\n\tchars", "", "Taken", "Taken",
  };
  for (const std::string& title : titles) {
    SCOPED_TRACE(title.substr(0, 40));
    const std::set<std::string> before = FilesIn(favorites);
    // The title has to be set before the command is chosen, since the dialog's proposed name comes
    // from it and is accepted here unchanged.
    CurrentPageTitle = title;
    Choose(root, *FindCommand(root, kAddCaption));
    platform::AddFavoriteDialog* dialog = menu->AddDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->get_visible());
    EXPECT_EQ(dialog->Url(), url);
    EXPECT_EQ(dialog->ChosenFolder(), favorites);
    dialog->response(Gtk::RESPONSE_OK);
    EXPECT_FALSE(dialog->get_visible());

    std::vector<std::string> added;
    for (const std::string& name : FilesIn(favorites))
      if (!before.contains(name)) added.push_back(name);
    // Overwriting an existing file or writing outside the folder would leave nothing new here, so
    // exactly one added name rules out both.
    ASSERT_EQ(added.size(), 1u) << "one new file, inside the Favorites folder";
    const std::string& name = added[0];
    EXPECT_TRUE(name.ends_with(".url")) << name;
    EXPECT_NE(name.front(), '.') << name;
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    // The limit applies to the name alone. The number and the extension, 8 bytes in " (2).url",
    // may come on top of it.
    EXPECT_LE(name.size(), platform::kMaxFavoriteNameBytes + std::string(" (2).url").size());
    // The char is unsigned because the bytes of Chinese characters are above 0x7F and could count
    // as negative, failing the check.
    for (unsigned char c : name) EXPECT_GE(c, 0x20) << name;
    EXPECT_EQ(platform::ReadUrlShortcutFile(favorites / name), url);
    // The menu was rebuilt and lists every shortcut.
    EXPECT_EQ(EntryItems(root).size(), FilesIn(favorites).size());
  }
  // The file that was there first must keep its own address.
  EXPECT_EQ(Read(favorites / "Taken.url"), "[InternetShortcut]\r\nURL=http://already-here/\r\n");
  EXPECT_TRUE(fs::exists(favorites / "Taken (2).url"));
  EXPECT_TRUE(fs::exists(favorites / "Taken (3).url"));
  EXPECT_TRUE(fs::exists(favorites / "网页.url"));  // the empty title
  // Nothing escaped the folder.
  EXPECT_FALSE(fs::exists(favorites.parent_path() / "etc"));
}

TEST_F(FavoritesMenuTest, AnAddCancelledOrIntoANewFolderRebuildsOnlyWhenWritten) {
  TestServer server;
  BrowserHarness harness;
  harness.Load(server.Url("/title?t=page"));
  Build();
  menu->Webbrowser = harness.BrowserPtr();
  CurrentPageTitle = "Page";

  Choose(root, *FindCommand(root, kAddCaption));
  // Taken with the dialog already open, so the comparison after it covers the cancelling alone.
  const std::vector<Gtk::Widget*> before = root.get_children();
  menu->AddDialog()->response(Gtk::RESPONSE_CANCEL);
  EXPECT_EQ(root.get_children(), before);
  EXPECT_TRUE(FilesIn(favorites).empty());

  Choose(root, *FindCommand(root, kAddCaption));
  menu->AddDialog()->NewFolder();
  // The new folder is not only made but also becomes the place the shortcut will go to.
  EXPECT_EQ(menu->AddDialog()->ChosenFolder(), favorites / platform::kNewFolderName);
  // The typed name takes the place of the page title, so the file is "By hand.url" and not
  // "Page.url".
  menu->AddDialog()->NameEntry().set_text("By hand");
  menu->AddDialog()->response(Gtk::RESPONSE_OK);
  EXPECT_TRUE(fs::exists(favorites / platform::kNewFolderName / "By hand.url"));
  // The folder did not exist when the menu was built, so finding its entry proves the rebuild.
  EXPECT_THAT(Shown(OpenFolder(Entry(root, platform::kNewFolderName))), ElementsAre("By hand"));
}

TEST_F(FavoritesMenuTest, OrganizeMovesToTheTrashRenamesAndMovesAndTheMenuFollowsWhenItCloses) {
  // The desktop trash keeps deleted files under "files" in this folder, which is where the deleted
  // shortcut is looked for below.
  const fs::path trash = fs::path(g_get_user_data_dir()) / "Trash";
  AddShortcut(favorites / "gone.url", "http://gone/");
  AddShortcut(favorites / "keep.url", "http://keep/");
  AddShortcut(favorites / "Old" / "inside.url", "http://inside/");
  Build();

  Choose(root, *FindCommand(root, kOrganizeCaption));
  platform::OrganizeFavoritesDialog* dialog = menu->OrganizeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_visible());

  ASSERT_TRUE(dialog->Select(favorites / "gone.url"));
  dialog->DeleteSelected();
  EXPECT_FALSE(fs::exists(favorites / "gone.url"));
  EXPECT_EQ(platform::ReadUrlShortcutFile(trash / "files" / "gone.url"), "http://gone/");

  ASSERT_TRUE(dialog->Select(favorites / "keep.url"));
  EXPECT_EQ(dialog->NameEntry().get_text(), "keep");
  dialog->NameEntry().set_text("kept");
  dialog->RenameSelected();
  // The rename gave the file a new path, so it is selected again before the move. The name box
  // holds "kept" without the extension, and the file still ends in ".url".
  ASSERT_TRUE(dialog->Select(favorites / "kept.url"));
  // The target must be chosen before MoveSelected, which takes no argument.
  ASSERT_TRUE(dialog->ChooseMoveTarget(favorites / "Old"));
  dialog->MoveSelected();
  EXPECT_EQ(platform::ReadUrlShortcutFile(favorites / "Old" / "kept.url"), "http://keep/");

  // The menu shows the folder as it was until the dialog closes.
  EXPECT_THAT(Entries(), ElementsAre("Old >", "gone", "keep"));
  dialog->response(Gtk::RESPONSE_CLOSE);
  EXPECT_FALSE(dialog->get_visible());
  // Closing the dialog is what brings the menu up to date: "gone" is in the trash and "keep" has
  // become "kept" inside "Old".
  EXPECT_THAT(Entries(), ElementsAre("Old >"));
  EXPECT_THAT(Shown(OpenFolder(Entry(root, "Old"))), ElementsAre("inside", "kept"));
}

TEST_F(FavoritesMenuTest, OrganizeDeletesNothingWhenThereIsNoTrashAndSaysSo) {
  const fs::path trash = fs::path(g_get_user_data_dir()) / "Trash";
  AddShortcut(favorites / "Old" / "inside.url", "http://inside/");
  Build();
  menu->OrganizeFavoritesClick();
  platform::OrganizeFavoritesDialog* dialog = menu->OrganizeDialog();
  ASSERT_TRUE(dialog->Select(favorites / "Old"));

  fs::remove_all(trash);
  // A plain file at this path keeps the trash folder from being created, even for root, whom mode
  // bits would not stop.
  Write(trash, "a file where the trash folder would be");
  dialog->DeleteSelected();
  // Removed before the checks, so that a failing one does not leave the file in the way of later
  // tests.
  fs::remove(trash);

  // The file inside is checked, not just the folder, because a deletion that stopped halfway could
  // leave "Old" standing empty.
  EXPECT_TRUE(fs::exists(favorites / "Old" / "inside.url"));
  ASSERT_NE(dialog->ErrorBox(), nullptr);
  EXPECT_TRUE(dialog->ErrorBox()->get_visible());
  EXPECT_NE(dialog->StatusText().find("没有删除任何内容"), std::string::npos) << dialog->StatusText();
}

}  // namespace
}  // namespace velnor::testing
