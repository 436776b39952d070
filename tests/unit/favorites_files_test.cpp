// The file work behind the add-favorite and organize-favorites dialogs:
// names from pages made safe, and no operation that replaces or unlinks.
#include "shell/favorites_files.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/shell_namespace/shortcut_files.h"
#include "tests/unit/scratch_dir.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;
using velnor::testing::ScratchDir;

// Runs the favorites file operations against real scratch directories: cleaning names, adding
// shortcuts, creating folders, renaming, moving, trashing and listing the tree. The disk tests set
// up files with Write, call one operation, then compare the path or error it returns with what
// Read and Names find on disk. Refusals are checked on both sides, by the result and by the
// untouched bytes, so an operation that reports failure after changing a file still fails here.
// ExpectSafe holds the rules that the cleaned names have in common.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next line reads them. An existing file is truncated first.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Directory iteration has no set order, so the names are sorted by byte value to compare with a
// fixed list. Dot files are included and subfolders are not entered.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What every safe name must be, whatever it came from.
void ExpectSafe(const std::string& name) {
  // Callers loop over many names, so the trace ties a failure below to the name that caused it.
  SCOPED_TRACE(name);
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), kMaxFavoriteNameBytes);
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  // Two dots in a row are refused anywhere in the name, not just at its start, so "a..b" would
  // fail as well.
  EXPECT_EQ(name.find(".."), std::string::npos);
  EXPECT_NE(name.front(), '.');
  EXPECT_NE(name.front(), ' ');
  EXPECT_NE(name.back(), ' ');
  // Read as unsigned: with a signed char the bytes of a Chinese character would be negative and
  // look like control bytes.
  for (unsigned char c : name) EXPECT_GE(c, 0x20) << "control byte in the name";
  // The explicit length makes the check cover the whole string; GLib then also rejects a zero byte
  // inside it.
  EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr));
}

TEST(MakeSafeFileName, TurnsPageTitlesIntoOneNameOfTheFolder) {
  // Titles are std::string because one row holds a zero byte, which a plain C string would end at.
  struct Case {
    std::string title;
    std::string name;
  };
  // Each forbidden character becomes one underscore, while a run of control bytes and blanks
  // becomes a single blank: the bytes 01 and 7F and the space before "end" leave one.
  // "../../etc/passwd" loses its leading dots and its second pair shrinks to one dot, giving
  // "_._etc_passwd". Each invalid byte turns into one U+FFFD. A title with nothing left gets the
  // fallback name.
  const Case cases[] = {
      {"新浪首页", "新浪首页"},
      {"../../etc/passwd", "_._etc_passwd"},
      {"a/b\\c", "a_b_c"},
      {".hidden", "hidden"},
      {"..", kFallbackFavoriteName},
      {"  . . .  ", kFallbackFavoriteName},
      {"", kFallbackFavoriteName},
      {"line\none\ttab\x01\x7F end", "line one tab end"},
      {"Q: what? <b>\"x\"</b> | y*", "Q_ what_ _b__x___b_ _ y_"},
      {"right\u202Eto\u2066left", "right to left"},
      {"trailing dots...", "trailing dots"},
      {std::string("nul\0inside", 10), "nul inside"},
      {"bad \xFF\xFE bytes", "bad \uFFFD\uFFFD bytes"},
  };
  for (const Case& c : cases) {
    const std::string name = MakeSafeFileName(c.title);
    EXPECT_EQ(name, c.name) << c.title;
    ExpectSafe(name);
  }
}

// The limit is 120 bytes, not characters. In the last case 119 letters, a blank and "z" make 121
// bytes; the cut at 120 leaves the blank at the end, and trimming after the cut brings the name to
// 119.
TEST(MakeSafeFileName, BoundsTheLengthBetweenCharacters) {
  const std::string ascii = MakeSafeFileName(std::string(500, 'x'));
  EXPECT_EQ(ascii, std::string(kMaxFavoriteNameBytes, 'x'));
  // Three bytes a character: 120 is a boundary, 119 would not be.
  std::string chinese;
  for (int i = 0; i < 200; ++i) chinese += "网";
  EXPECT_EQ(MakeSafeFileName(chinese).size(), 120u);
  // One leading byte shifts the character boundaries to 1, 4, 7 and so on up to 118 and 121, so
  // none falls on 120 any more.
  const std::string shifted = MakeSafeFileName("a" + chinese);
  EXPECT_EQ(shifted.size(), 118u);  // "a" and 39 characters; the 40th would cut one in two
  ExpectSafe(shifted);
  // A cut that leaves a trailing blank drops it.
  EXPECT_EQ(MakeSafeFileName(std::string(119, 'y') + " z"), std::string(119, 'y'));
}

TEST(AddUrlFavorite, WritesTheShortcutUnderAFreeNameAndNeverReplacesOne) {
  const fs::path folder = ScratchDir();
  // The taken name carries its own address, so the later read can tell whether it was replaced.
  Write(folder / "Page.url", "[InternetShortcut]\r\nURL=http://kept/\r\n");

  const FavoritesFileResult second = AddUrlFavorite(folder, "Page", "http://second/");
  ASSERT_TRUE(second.ok()) << second.error;
  // Numbering starts at 2, and the number goes before the ending so the file is still a shortcut.
  EXPECT_EQ(second.path, folder / "Page (2).url");
  const FavoritesFileResult third = AddUrlFavorite(folder, "Page", "http://third/");
  EXPECT_EQ(third.path, folder / "Page (3).url");

  EXPECT_EQ(ReadUrlShortcutFile(folder / "Page.url"), "http://kept/");
  EXPECT_EQ(ReadUrlShortcutFile(second.path), "http://second/");
  EXPECT_EQ(ReadUrlShortcutFile(third.path), "http://third/");

  // A dangling symbolic link holds its name too: nothing is written through it.
  fs::create_symlink(folder / "elsewhere" / "target", folder / "Link.url");
  // fs::exists follows links and reports false for a dangling one, so a test of that kind alone
  // would take "Link.url" for free and writing would go through the link.
  const FavoritesFileResult beside_link = AddUrlFavorite(folder, "Link", "http://link/");
  EXPECT_EQ(beside_link.path, folder / "Link (2).url");
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

// Favorites sits one level inside the scratch directory so that a file escaping by one step would
// show up in the listing of root; the parent_path check covers longer escapes.
TEST(AddUrlFavorite, AHostileTitleStaysInsideTheFolder) {
  const fs::path root = ScratchDir();
  const fs::path folder = root / "Favorites";
  fs::create_directories(folder);
  for (const std::string title : {"../../escape", "/etc/passwd", "..\\..\\x", "."}) {
    const FavoritesFileResult result = AddUrlFavorite(folder, title, "http://x/");
    ASSERT_TRUE(result.ok()) << title << ": " << result.error;
    EXPECT_EQ(result.path.parent_path(), folder) << title;
    // stem() takes off ".url", so the rules are applied to the cleaned title alone.
    ExpectSafe(result.path.stem().string());
  }
  EXPECT_EQ(Names(root), std::vector<std::string>{"Favorites"});
}

TEST(AddUrlFavorite, AnAddressThatCannotBeWrittenLeavesNoFile) {
  const fs::path folder = ScratchDir();
  // Shortcut files are read line by line, so a line break in the address would add a second URL
  // entry.
  const FavoritesFileResult result = AddUrlFavorite(folder, "page", "http://a/\r\nURL=http://b/");
  EXPECT_FALSE(result.ok());
  // An empty or half-written file would count as a failure here too.
  EXPECT_TRUE(Names(folder).empty());
  EXPECT_FALSE(AddUrlFavorite(folder / "missing", "page", "http://a/").ok());
}

TEST(CreateFavoritesFolder, NumbersNamesThatAreTaken) {
  const fs::path folder = ScratchDir();
  EXPECT_EQ(CreateFavoritesFolder(folder, kNewFolderName).path, folder / "新建文件夹");
  EXPECT_EQ(CreateFavoritesFolder(folder, kNewFolderName).path, folder / "新建文件夹 (2)");
  Write(folder / "News", "a file");
  // A plain file blocks the name just as a folder does.
  EXPECT_EQ(CreateFavoritesFolder(folder, "News").path, folder / "News (2)");
  // An empty name falls back to the default one, whose plain form and number 2 are already taken
  // above.
  EXPECT_EQ(CreateFavoritesFolder(folder, "").path, folder / "新建文件夹 (3)");
  EXPECT_EQ(Read(folder / "News"), "a file");
}

TEST(RenameFavorite, KeepsTheShortcutEndingAndRefusesTakenNames) {
  const fs::path folder = ScratchDir();
  Write(folder / "a.url", "A");
  Write(folder / "b.url", "B");
  fs::create_directory(folder / "Sub");

  // The new name is given without an ending; the shortcut's own ".url" is added back.
  FavoritesFileResult result = RenameFavorite(folder / "a.url", "Renamed");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.path, folder / "Renamed.url");

  // Unlike adding, renaming does not look for a free number: a taken name is refused and both
  // files keep their bytes.
  result = RenameFavorite(folder / "Renamed.url", "b");  // b.url exists
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(Read(folder / "Renamed.url"), "A");
  EXPECT_EQ(Read(folder / "b.url"), "B");

  // The new name is made safe and stays in the same folder.
  result = RenameFavorite(folder / "b.url", "../../up");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.path, folder / "_._up.url");
  // A blank name is refused here, where adding would use a fallback.
  EXPECT_FALSE(RenameFavorite(folder / "Sub", "   ").ok());
  EXPECT_EQ(RenameFavorite(folder / "Sub", "Folder.url").path, folder / "Folder.url");  // folders keep no ending
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Folder.url", "Renamed.url", "_._up.url"}));
}

TEST(MoveFavorite, MovesIntoAFolderWithoutReplacingAndNeverIntoItself) {
  const fs::path folder = ScratchDir();
  fs::create_directories(folder / "Sub" / "Inner");
  // The two files named a.url differ in content, so an overwrite in either direction would be
  // seen.
  Write(folder / "a.url", "outer");
  Write(folder / "Sub" / "a.url", "inner");
  Write(folder / "b.url", "B");

  EXPECT_FALSE(MoveFavorite(folder / "a.url", folder / "Sub").ok());
  EXPECT_EQ(Read(folder / "a.url"), "outer");
  EXPECT_EQ(Read(folder / "Sub" / "a.url"), "inner");

  FavoritesFileResult result = MoveFavorite(folder / "b.url", folder / "Sub" / "Inner");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(Read(folder / "Sub" / "Inner" / "b.url"), "B");

  // A folder moved into itself or into its own descendant would be cut off from the tree, so both
  // are refused.
  EXPECT_FALSE(MoveFavorite(folder / "Sub", folder / "Sub").ok());
  EXPECT_FALSE(MoveFavorite(folder / "Sub", folder / "Sub" / "Inner").ok());
  EXPECT_TRUE(fs::is_directory(folder / "Sub" / "Inner"));
}

TEST(TrashFavorite, MovesToTheTrashOrLeavesEverythingInPlace) {
  // This directory is wiped further down, so the test has to run with a user data directory of its
  // own.
  const fs::path trash = fs::path(g_get_user_data_dir()) / "Trash";
  const fs::path folder = ScratchDir();
  Write(folder / "gone.url", "G");
  fs::create_directories(folder / "Old");
  Write(folder / "Old" / "inside.url", "I");
  fs::create_symlink(folder / "Old", folder / "link");

  ASSERT_TRUE(TrashFavorite(folder / "gone.url").ok());
  EXPECT_FALSE(fs::exists(folder / "gone.url"));
  // The desktop trash layout keeps the item under "files" and a matching ".trashinfo" record under
  // "info".
  EXPECT_EQ(Read(trash / "files" / "gone.url"), "G");
  EXPECT_TRUE(fs::exists(trash / "info" / "gone.url.trashinfo"));

  // A link goes itself; its target stays.
  ASSERT_TRUE(TrashFavorite(folder / "link").ok());
  EXPECT_TRUE(fs::is_symlink(trash / "files" / "link"));
  EXPECT_EQ(Read(folder / "Old" / "inside.url"), "I");

  ASSERT_TRUE(TrashFavorite(folder / "Old").ok());
  EXPECT_EQ(Read(trash / "files" / "Old" / "inside.url"), "I");

  // No trash to move to: nothing is deleted, and the answer says why.
  Write(folder / "kept.url", "K");
  // A plain file where the trash directory belongs makes it impossible to create one.
  fs::remove_all(trash);
  Write(trash, "not a folder");
  const FavoritesFileResult refused = TrashFavorite(folder / "kept.url");
  // Removed before the checks so that a later trash operation can create the directory again.
  fs::remove(trash);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error.find("没有删除"), std::string::npos) << refused.error;
  EXPECT_EQ(Read(folder / "kept.url"), "K");
}

TEST(ReadFavoritesTree, ListsInMenuOrderAndDoesNotEnterLinkedFolders) {
  const fs::path folder = ScratchDir();
  fs::create_directories(folder / "b folder" / "deep");
  fs::create_directories(folder / "A folder");
  Write(folder / "zeta.url", "");
  Write(folder / "Alpha.url", "");
  Write(folder / ".hidden.url", "");
  Write(folder / "b folder" / "in.url", "");
  // The link points at a sibling with two entries of its own, so an empty child list shows that it
  // was not entered. Following links could loop forever when one points to its own parent.
  fs::create_directory_symlink(folder / "b folder", folder / "c link");

  // With false the shortcuts are listed too; with true only folders are.
  const std::vector<FavoritesTreeNode> tree = ReadFavoritesTree(folder, false);
  std::vector<std::string> top;
  top.reserve(tree.size());
  for (const FavoritesTreeNode& node : tree) top.push_back(node.name);
  // Folders come before files, a link to a folder is sorted among the folders, the ".url" ending
  // is dropped and the dot file is left out.
  EXPECT_EQ(top, (std::vector<std::string>{"A folder", "b folder", "c link", "Alpha", "zeta"}));
  // Fatal, because the next lines index both children.
  ASSERT_EQ(tree[1].children.size(), 2u);
  EXPECT_EQ(tree[1].children[0].name, "deep");
  EXPECT_EQ(tree[1].children[1].path, folder / "b folder" / "in.url");
  EXPECT_TRUE(tree[2].is_link);
  EXPECT_TRUE(tree[2].children.empty());

  std::vector<std::string> folders;
  for (const FavoritesTreeNode& node : ReadFavoritesTree(folder, true)) folders.push_back(node.name);
  EXPECT_EQ(folders, (std::vector<std::string>{"A folder", "b folder", "c link"}));
}

}  // namespace
}  // namespace velnor::platform
