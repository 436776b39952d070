#pragma once
// The dialog that adds the current page to the Favorites folder.
//
// It is non-modal: shown and left to the main loop, it reports back through
// a completion callback. Nothing waits for it, so whoever opened it may be
// gone by the time it answers; it goes away with its owner, and its callback
// with it.
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shell/favorites_tree_view.h"

namespace velnor::platform {

// Asks for the name and folder of a new favorite and writes it.
class AddFavoriteDialog : public Gtk::Dialog {
 public:
  // `added` is told true once the shortcut is written, false when the dialog
  // is closed without writing one.
  using Done = std::function<void(bool added)>;

  AddFavoriteDialog(Gtk::Window* parent, std::filesystem::path favorites_root);

  // Shows the dialog for `url`, offering `title` (made safe) as the name;
  // the shortcut names `icon_file` as its icon when given.
  void Open(const std::string& title, const std::string& url, Done done, std::filesystem::path icon_file = {});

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
  std::filesystem::path icon_file_;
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

}  // namespace velnor::platform
