#pragma once
// The tree of favorites folders as both favorites dialogs show it.
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <string>
#include <vector>

#include "shell/favorites_files.h"

namespace velnor::platform {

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

// Makes the store of a dialog's tree and shows its names in `view`, without
// headers, inside `scroll`.
Glib::RefPtr<Gtk::TreeStore> ShowFavoritesTree(Gtk::TreeView& view, Gtk::ScrolledWindow& scroll,
                                               const FavoritesTreeColumns& columns);
// Appends `nodes` and their children below `parent`; `skip_links` leaves out
// entries reached through a symbolic link.
void AppendRows(const Glib::RefPtr<Gtk::TreeStore>& store, const FavoritesTreeColumns& columns,
                const Gtk::TreeNodeChildren& parent, const std::vector<FavoritesTreeNode>& nodes, bool skip_links);
// The row whose path column is `path`, searched depth first.
Gtk::TreeIter FindRow(const FavoritesTreeColumns& columns, const Gtk::TreeNodeChildren& rows, const std::string& path);
// Selects `row`, opening its parents and scrolling it into sight.
void SelectRow(Gtk::TreeView& view, const Gtk::TreeIter& row);

}  // namespace velnor::platform
