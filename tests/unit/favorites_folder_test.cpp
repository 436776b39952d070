// The Favorites folder as the favorites menu walks it: order, names, type
// names, hidden files, channel folders, symbolic links, binding absolute
// lists from the desktop, and the shared small-icon list.
#include "platform/shell_namespace/favorites_folder.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/registry/registry.h"
#include "platform/shell_namespace/desktop_folder.h"
#include "platform/shell_namespace/shell_info.h"
#include "platform/shell_namespace/shell_items.h"
#include "shell/ie_utils.h"
#include "tests/unit/scratch_dir.h"
#include "tests/unit/shell_listing.h"

namespace velnor {
namespace {

using namespace platform;
using testing::Names;
using testing::Sorted;
namespace fs = std::filesystem;

// Lays out a small Favorites directory on disk and reads it back through the shell folder objects.
// Listing a folder gives relative item lists; names, attributes and types are asked of those, and
// binding one gives the child folder. The desktop test goes the absolute way, joining relative
// lists with PidlConcat and binding the result from the desktop. The icon tests use one list
// shared by the whole process, so they compare counts and indexes with each other rather than with
// fixed values.
void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Looks up by display name, so "Zeta" finds Zeta.url, and the first match wins. The result is a
// copy the caller owns, and it stays valid after the list is gone. A missing name records a test
// failure and gives null.
PidlPtr Find(IShellFolder& folder, std::vector<PidlPtr>& list, const std::string& name) {
  for (PidlPtr& item : list)
    if (GetDisplayName(&folder, item.get()) == name) return PidlCopy(item.get());
  ADD_FAILURE() << "no item " << name;
  return nullptr;
}

// Each test gets a fresh directory holding one entry of every kind the menu must tell apart:
// shortcuts in both letter cases, hidden files, other files, plain folders, a channel folder and a
// link to a folder.
class FavoritesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = velnor::testing::ScratchDir();
    WriteFile(dir_ / "Zeta.url", "[InternetShortcut]\nURL=http://zeta.example/\n");
    WriteFile(dir_ / "alpha.URL", "[InternetShortcut]\nURL=http://alpha.example/\n");
    WriteFile(dir_ / ".hidden.url", "[InternetShortcut]\nURL=http://hidden.example/\n");
    WriteFile(dir_ / "notes.txt", "text");
    // The content is not a real link, so the type found for it can come only from its ending.
    WriteFile(dir_ / "shortcut.lnk", "not really a link");
    WriteFile(dir_ / "desktop.ini", "[.ShellClassInfo]\n");
    fs::create_directory(dir_ / "Beta");
    WriteFile(dir_ / "Beta" / "inside.url", "[InternetShortcut]\nURL=http://inside.example/\n");
    fs::create_directory(dir_ / "apple");
    fs::create_directory(dir_ / "Channel");
    // Blanks around the section name and CR LF line ends are deliberate: the channel must still be
    // recognized.
    WriteFile(dir_ / "Channel" / "desktop.ini", "[.ShellClassInfo]\r\n  [Channel]  \r\nCDFURL=http://c/\r\n");
    fs::create_directory_symlink(dir_ / "Beta", dir_ / "link-to-beta");
    // The folder reads the directory when it is listed, not here, so tests may add files after
    // SetUp and still find them.
    folder_ = MakeRef<FileSystemFolder>(dir_);
  }

  fs::path dir_;
  RefPtr<FileSystemFolder> folder_;
};

TEST_F(FavoritesFolderTest, FoldersFirstThenNamesWithoutCaseOrEndings) {
  auto all = Sorted(*folder_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  // "apple" comes before "Beta" although capital B sorts lower by byte, which shows that case is
  // ignored. The link to a folder stands among the folders.
  EXPECT_EQ(Names(*folder_, all), (std::vector<std::string>{"apple", "Beta", "Channel", "link-to-beta", "alpha",
                                                            "notes.txt", "shortcut", "Zeta"}));
  EXPECT_EQ(Names(*folder_, Sorted(*folder_, SHCONTF_FOLDERS)),
            (std::vector<std::string>{"apple", "Beta", "Channel", "link-to-beta"}));
  EXPECT_EQ(Names(*folder_, Sorted(*folder_, SHCONTF_NONFOLDERS)),
            (std::vector<std::string>{"alpha", "notes.txt", "shortcut", "Zeta"}));

  // Asking for hidden items adds the dot file and desktop.ini; both were absent from the lists
  // above.
  auto with_hidden = Sorted(*folder_, SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
  EXPECT_EQ(Names(*folder_, with_hidden),
            (std::vector<std::string>{".hidden", "alpha", "desktop.ini", "notes.txt", "shortcut", "Zeta"}));
  PidlPtr hidden = Find(*folder_, with_hidden, ".hidden");
  // The answer holds just those of the requested flags that apply to the item.
  EXPECT_EQ(folder_->GetAttributesOf(hidden.get(), SFGAO_HIDDEN), SFGAO_HIDDEN);
}

TEST_F(FavoritesFolderTest, TypeNamesClassifyShortcutsChannelsAndFolders) {
  auto all = folder_->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  // The type is asked of the relative item alone, with no folder passed, so the item itself must
  // carry enough to be classified.
  auto type_of = [&](const std::string& name) {
    PidlPtr item = Find(*folder_, all, name);
    SHFILEINFO info;
    EXPECT_NE(SHGetFileInfo(item.get(), SHGFI_PIDL | SHGFI_TYPENAME, info), 0u);
    return info.szTypeName;
  };
  EXPECT_EQ(type_of("Zeta"), TypeNames::InternetShortcut());
  EXPECT_EQ(type_of("alpha"), TypeNames::InternetShortcut()) << "the ending matches without regard to case";
  EXPECT_EQ(type_of("shortcut"), TypeNames::ShellLink());
  EXPECT_EQ(type_of("notes.txt"), TypeNames::ForExtension(".txt"));
  EXPECT_EQ(type_of("Beta"), TypeNames::Folder());
  EXPECT_EQ(type_of("Channel"), TypeNames::ChannelShortcut());

  // What the favorites menu decides from them, given the relative items.
  PidlPtr channel = Find(*folder_, all, "Channel");
  PidlPtr beta = Find(*folder_, all, "Beta");
  PidlPtr zeta = Find(*folder_, all, "Zeta");
  const std::string& channel_type = TypeNames::ChannelShortcut();
  EXPECT_TRUE(HasTypeName(channel_type, channel.get()));
  EXPECT_TRUE(IsFolderItem(folder_.get(), channel.get())) << "a channel is a folder to the shell";
  // A channel counts as a folder for the shell but gets no submenu, which is why the menu needs
  // this test besides IsFolderItem.
  EXPECT_FALSE(IsSubmenuFolder(channel_type, folder_.get(), channel.get()));
  EXPECT_TRUE(IsSubmenuFolder(channel_type, folder_.get(), beta.get()));
  EXPECT_FALSE(IsSubmenuFolder(channel_type, folder_.get(), zeta.get()));
  // Dropping the first byte leaves a true suffix of the type name, so a comparison by ending or by
  // substring would wrongly match.
  EXPECT_FALSE(HasTypeName(TypeNames::InternetShortcut().substr(1), zeta.get())) << "compared exactly";
}

TEST_F(FavoritesFolderTest, ParsingNamesAreFullPathsThatTheReadersAccept) {
  auto all = folder_->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  PidlPtr zeta = Find(*folder_, all, "Zeta");
  // The display name has lost its ending, but the parsing name must keep it, since it is used to
  // open the file.
  const std::string path = GetParsingName(folder_.get(), zeta.get());
  EXPECT_EQ(path, (dir_ / "Zeta.url").string());
  EXPECT_EQ(ReadUrlFromShortcut(path), "http://zeta.example/");
}

TEST_F(FavoritesFolderTest, SymbolicLinksTakeTheTargetsTypeAndStayLinks) {
  fs::create_directory(dir_ / "elsewhere");
  WriteFile(dir_ / "elsewhere" / "target.url", "[InternetShortcut]\nURL=http://target.example/\n");
  // The link's own name has no ending, so its type can come only from the target.
  fs::create_symlink(dir_ / "elsewhere" / "target.url", dir_ / "news");
  fs::create_symlink(dir_ / "missing.url", dir_ / "dangling");

  auto all = folder_->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  PidlPtr news = Find(*folder_, all, "news");
  EXPECT_TRUE(HasTypeName(TypeNames::InternetShortcut(), news.get()));
  // Both flags are requested and only the link flag returns, because the target is a file; the
  // folder link below returns both.
  EXPECT_EQ(folder_->GetAttributesOf(news.get(), SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK);
  const std::string news_path = GetParsingName(folder_.get(), news.get());
  EXPECT_EQ(ReadUrlFromShortcut(news_path), "http://target.example/");
  // Compared with the canonical path, since the scratch directory may itself be reached through
  // links.
  EXPECT_EQ(ResolveLinkTarget(news_path), fs::canonical(dir_ / "elsewhere" / "target.url").string());

  PidlPtr link_to_beta = Find(*folder_, all, "link-to-beta");
  EXPECT_EQ(folder_->GetAttributesOf(link_to_beta.get(), SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK | SFGAO_FOLDER);
  // Binding a linked folder lists the contents of its target.
  RefPtr<IShellFolder> through_link = folder_->BindToObject(link_to_beta.get());
  auto inside = through_link->EnumObjects(SHCONTF_NONFOLDERS);
  EXPECT_EQ(Names(*through_link, inside), std::vector<std::string>{"inside"});

  // A dangling link is still listed; only resolving it gives an empty string.
  PidlPtr dangling = Find(*folder_, all, "dangling");
  EXPECT_EQ(ResolveLinkTarget(GetParsingName(folder_.get(), dangling.get())), "") << "a link to nothing";
}

TEST_F(FavoritesFolderTest, BindRefusesFilesForeignItemsAndEscapes) {
  auto all = folder_->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  PidlPtr zeta = Find(*folder_, all, "Zeta");
  EXPECT_THROW(folder_->BindToObject(zeta.get()), ShellError);

  // An item of another folder's kind: binding throws, while the name and folder queries answer
  // with empty or false.
  PidlPtr visit = items::MakeVisitItem(0, "http://x/", "x");
  EXPECT_THROW(folder_->BindToObject(visit.get()), ShellError);
  EXPECT_EQ(GetDisplayName(folder_.get(), visit.get()), "");
  EXPECT_FALSE(IsFolderItem(folder_.get(), visit.get()));

  for (const char* name : {"..", ".", "../..", "a/b"}) {
    // The items are marked as folders so that the refusal comes from the name and not from the
    // kind. A child name must be one plain step down; these would leave the folder or go two
    // levels at once.
    PidlPtr escape = items::MakeFileItem({items::kFileIsFolder, name, ""});
    EXPECT_THROW(folder_->BindToObject(escape.get()), ShellError) << name;
    EXPECT_EQ(GetParsingName(folder_.get(), escape.get()), "") << name;
  }
}

TEST_F(FavoritesFolderTest, AFolderThatCannotBeListedRaises) {
  // Creating the object for a missing path succeeds; the error appears only when it is listed.
  auto gone = MakeRef<FileSystemFolder>(dir_ / "no-such-folder");
  EXPECT_THROW(gone->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), ShellError);
}

TEST(DesktopFolder, BindsAbsoluteListsOfFavorites) {
  const fs::path favorites = FileSystemFolder::FavoritesDirectory();
  // Removed so that the next call has to create it. The whole directory is lost, so its path must
  // belong to the test run.
  fs::remove_all(favorites);
  PidlPtr root = SHGetSpecialFolderLocation(CSIDL_FAVORITES);
  ASSERT_TRUE(fs::is_directory(favorites)) << "created when missing";
  fs::create_directory(favorites / "Sub");
  WriteFile(favorites / "Sub" / "Deep.url", "[InternetShortcut]\nURL=http://deep.example/\n");

  RefPtr<IShellFolder> desktop = SHGetDesktopFolder();
  RefPtr<IShellFolder> top = desktop->BindToObject(root.get());
  auto items = top->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  // Fatal, because the first item is used below.
  ASSERT_EQ(items.size(), 1u);
  // Items from a listing are relative to their folder. Only joined to that folder's own absolute
  // list can they be bound from the desktop.
  PidlPtr sub = PidlConcat(root.get(), items[0].get());
  EXPECT_EQ(SHGetPathFromIDList(sub.get()), (favorites / "Sub").string());

  RefPtr<IShellFolder> sub_folder = desktop->BindToObject(sub.get());
  auto deep_items = sub_folder->EnumObjects(SHCONTF_NONFOLDERS);
  ASSERT_EQ(deep_items.size(), 1u);
  PidlPtr deep = PidlConcat(sub.get(), deep_items[0].get());

  // The favorites menu's way back from a chosen entry to its parent folder.
  PidlPtr parent = PidlCopy(deep.get());
  // Removes the last item in place, so the strip works on a copy and leaves the list it came from
  // whole. Favorites, Sub, Deep becomes Favorites, Sub.
  PidlStripLast(parent.get());
  RefPtr<IShellFolder> parent_folder = desktop->BindToObject(parent.get());
  EXPECT_EQ(ReadUrlFromShortcut(GetParsingName(parent_folder.get(), deep_items[0].get())), "http://deep.example/");

  // Two more strips take off Sub and then Favorites. What remains is the two-byte terminator,
  // which is why the size is 2.
  PidlStripLast(parent.get());
  PidlStripLast(parent.get());
  EXPECT_EQ(PidlSize(parent.get()), 2u);
  EXPECT_EQ(desktop->BindToObject(parent.get()), desktop) << "the empty list is the desktop";
  // An unknown folder number raises an error, while History is a valid location that merely has no
  // path on disk.
  EXPECT_THROW(SHGetSpecialFolderLocation(0x7777), ShellError);
  EXPECT_EQ(SHGetPathFromIDList(SHGetSpecialFolderLocation(CSIDL_HISTORY).get()), "");
}

TEST(ShellIconList, OneIndexPerDistinctIconNeverOnePerItem) {
  const fs::path dir = velnor::testing::ScratchDir();
  // Five shortcuts and two folders make seven items, so an icon stored per item would show up
  // clearly in the counts.
  for (int i = 0; i < 5; ++i) WriteFile(dir / ("site" + std::to_string(i) + ".url"), "[InternetShortcut]\nURL=x\n");
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "two");
  auto folder = MakeRef<FileSystemFolder>(dir);
  auto indexes_of = [&] {
    std::vector<int> indexes;
    for (const PidlPtr& item : folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS))
      indexes.push_back(GetSmallIconIndex(item.get()));
    return indexes;
  };
  const std::vector<int> first = indexes_of();
  // Taken after the first pass, because the list is shared and earlier tests may already have
  // added icons.
  const int count = ShellIconList::Instance().Count();
  EXPECT_EQ(indexes_of(), first);
  EXPECT_EQ(ShellIconList::Instance().Count(), count) << "listing again adds no icons";
  std::vector<int> distinct = first;
  // std::unique removes only neighbouring duplicates, so the indexes must be sorted first. Sorting
  // also puts the smallest in front for the check that none is negative.
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), 2u) << "one icon for the folders, one for the shortcuts";
  EXPECT_GE(distinct.front(), 0);

  // Five bytes hold a two-byte count, one byte of data and the two-byte terminator. The count of 3
  // includes its own two bytes, and byte 2 is the item's kind.
  PidlPtr unknown = PidlAlloc(5);  // one item of a kind no folder makes
  pidl::SetItemCount(unknown.get(), 3);
  pidl::Bytes(unknown.get())[2] = 0xEE;
  EXPECT_EQ(GetSmallIconIndex(unknown.get()), -1);

  SHFILEINFO info;
  // The temporary item list lives until the end of this statement, which is long enough for the
  // call.
  const DWORD_PTR handle = SHGetFileInfo(SHGetSpecialFolderLocation(CSIDL_FAVORITES).get(),
                                         SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON, info);
  EXPECT_EQ(ImageListFromHandle(handle), &ShellIconList::Instance());
}

TEST(ShellIconList, DrawsFromTheIconThemeWhenThereIsADisplay) {
  // gtk_init_check returns false without a display, where gtk_init would end the program.
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  ShellIconList& icons = ShellIconList::Instance();
  const int folder = icons.IndexOf({"folder"});
  GdkPixbuf* picture = icons.SmallIcon(folder);
  // Fatal, because reading the width needs a real picture.
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), ShellIconList::kSmallIconSize);
  EXPECT_EQ(icons.SmallIcon(folder), picture) << "loaded once and kept";
  // Valid indexes run from 0 to Count() - 1, so this one is just past the end.
  EXPECT_EQ(icons.SmallIcon(icons.Count()), nullptr);
}

}  // namespace
}  // namespace velnor
