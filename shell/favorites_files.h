#pragma once
// The two dialogs of the Favorites folder: adding the current page as an
// internet shortcut, and organizing the folder tree (new folder, rename,
// move, delete to the desktop's trash).
//
// Both are non-modal: they are shown and left to the main loop, and report
// back through a completion callback. Nothing waits for them, so whoever
// opened them may be gone by the time they answer; they go away with their
// owner, and their callbacks with them.
//
// Names come from web pages and from the user: every name becomes a file
// name only through MakeSafeFileName, and no operation replaces an existing
// file or folder.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/safe_file_name.h"

namespace velnor::platform {

// ---------------------------------------------------------------- names and files

// The outcome of a file operation: the path it made or moved to, or the
// reason it did nothing, in words for the user.
struct FavoritesFileResult {
  std::filesystem::path path;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Writes an internet shortcut for `url` into `folder`, named after `name`
// (made safe), as "name.url", else "name (2).url" and so on: an existing file
// is never replaced.
FavoritesFileResult AddUrlFavorite(const std::filesystem::path& folder, std::string_view name, std::string_view url);

// Makes a folder in `parent`, named after `name` (made safe, kNewFolderName
// when empty), "name (2)" and so on when taken.
FavoritesFileResult CreateFavoritesFolder(const std::filesystem::path& parent, std::string_view name);

// Gives `item` the name `new_name` (made safe) in its own folder. A shortcut
// keeps its ".url" or ".lnk" ending, which is not part of the name shown.
// Fails when another entry has that name.
FavoritesFileResult RenameFavorite(const std::filesystem::path& item, std::string_view new_name);

// Moves `item` into `folder` under its own name. Fails when the name is
// taken there, or when `folder` is `item` or lies inside it.
FavoritesFileResult MoveFavorite(const std::filesystem::path& item, const std::filesystem::path& folder);

// Moves `item` (a symbolic link itself, never its target) to the desktop's
// trash. When there is no trash to move it to, nothing is deleted and the
// result says so.
FavoritesFileResult TrashFavorite(const std::filesystem::path& item);

// One entry of the Favorites tree as the dialogs list it. Folders reached
// through a symbolic link are listed but not entered.
struct FavoritesTreeNode {
  std::filesystem::path path;
  std::string name;  // as shown
  bool is_folder = false;
  bool is_link = false;
  std::vector<FavoritesTreeNode> children;  // folders only; in menu order
};
// The tree below `root` in the order the favorites menu shows it (folders
// first, then names without regard to case); hidden entries are left out.
// At most kMaxTreeDepth levels deep.
inline constexpr int kMaxTreeDepth = 32;
std::vector<FavoritesTreeNode> ReadFavoritesTree(const std::filesystem::path& root, bool folders_only);

// ---------------------------------------------------------------- dialogs

// Columns of the tree views of both dialogs.
class FavoritesTreeColumns : public Gtk::TreeModelColumnRecord {
 public:
  FavoritesTreeColumns() {
    add(name);
    add(path);
    add(is_folder);
  }
  Gtk::TreeModelColumn<Glib::ustring> name;
  Gtk::TreeModelColumn<std::string> path;
  Gtk::TreeModelColumn<bool> is_folder;
};

// Asks for the name and folder of a new favorite and writes it.
class AddFavoriteDialog : public Gtk::Dialog {
 public:
  // `added` is told true once the shortcut is written, false when the dialog
  // is closed without writing one.
  using Done = std::function<void(bool added)>;

  AddFavoriteDialog(Gtk::Window* parent, std::filesystem::path favorites_root);

  // Shows the dialog for `url`, offering `title` (made safe) as the name.
  void Open(const std::string& title, const std::string& url, Done done);

  // What the buttons do.
  void Accept();
  void Cancel();
  // Makes a folder inside the chosen one and chooses it.
  void NewFolder();

  Gtk::Entry& NameEntry() { return name_; }
  // The folder the favorite goes to; the Favorites folder itself at first.
  std::filesystem::path ChosenFolder();
  bool ChooseFolder(const std::filesystem::path& folder);
  std::string StatusText() const { return status_.get_text(); }
  const std::string& Url() const { return url_; }

 private:
  void LoadFolders(const std::filesystem::path& select);
  void Finish(bool added);

  std::filesystem::path root_;
  std::string url_;
  Done done_;
  FavoritesTreeColumns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  Gtk::Grid grid_;
  Gtk::Label name_label_{"名称(_N):", true};
  Gtk::Entry name_;
  Gtk::Label folder_label_{"创建位置(_I):", true};
  Gtk::ScrolledWindow folders_scroll_;
  Gtk::TreeView folders_;
  Gtk::Button new_folder_{"新建文件夹(_W)", true};
  Gtk::Label status_;
};

// Lists the Favorites tree and changes it: new folder, rename, move, delete.
class OrganizeFavoritesDialog : public Gtk::Dialog {
 public:
  using Closed = std::function<void()>;

  OrganizeFavoritesDialog(Gtk::Window* parent, std::filesystem::path favorites_root);

  // Shows the dialog; `closed` runs when it is closed.
  void Open(Closed closed);

  // What the buttons do, on the selected entry.
  void NewFolder();
  void RenameSelected();
  void MoveSelected();
  void DeleteSelected();
  void Close();

  bool Select(const std::filesystem::path& item);
  std::filesystem::path Selected();
  Gtk::Entry& NameEntry() { return name_; }
  // The folder the move button moves to; empty when none is chosen.
  std::filesystem::path MoveTarget();
  bool ChooseMoveTarget(const std::filesystem::path& folder);
  std::string StatusText() const { return status_.get_text(); }
  // The box that tells of a failure; null until one is shown.
  Gtk::MessageDialog* ErrorBox() const { return error_box_.get(); }

 private:
  void Reload(const std::filesystem::path& select);
  void SelectionChanged();
  void Tell(const FavoritesFileResult& result, const std::string& done_text);
  bool Inside(const std::filesystem::path& path) const;

  std::filesystem::path root_;
  Closed closed_;
  FavoritesTreeColumns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  std::vector<std::filesystem::path> move_targets_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::ScrolledWindow tree_scroll_;
  Gtk::TreeView tree_;
  Gtk::Grid fields_;
  Gtk::Label name_label_{"名称(_A):", true};
  Gtk::Entry name_;
  Gtk::Label move_label_{"移动到(_T):", true};
  Gtk::ComboBoxText move_target_;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button new_folder_{"新建文件夹(_N)", true};
  Gtk::Button rename_{"重命名(_R)", true};
  Gtk::Button move_{"移动(_M)", true};
  Gtk::Button delete_{"删除(_D)", true};
  Gtk::Label status_;
  std::unique_ptr<Gtk::MessageDialog> error_box_;
};

}  // namespace velnor::platform
