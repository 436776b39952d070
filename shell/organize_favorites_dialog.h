#pragma once
// The dialog that organizes the Favorites folder tree: new folder, rename,
// move, delete to the desktop's trash.
//
// It is non-modal: shown and left to the main loop, it tells when it is
// closed through a callback. Nothing waits for it, so whoever opened it may
// be gone by then; it goes away with its owner, and its callback with it.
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

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/favorites_files.h"
#include "shell/favorites_tree_view.h"

namespace velnor::platform {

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
