/*
 * Sets up a tree view over a GTK tree store, fills the store from nested nodes, and finds and
 * selects rows in it. The store from ShowFavoritesTree goes to AppendRows, and a row found by
 * FindRow can go to SelectRow.
 */
#include "shell/favorites_tree_view.h"

namespace velnor::platform {

Glib::RefPtr<Gtk::TreeStore> ShowFavoritesTree(Gtk::TreeView& view, Gtk::ScrolledWindow& scroll,
                                               const FavoritesTreeColumns& columns) {
  Glib::RefPtr<Gtk::TreeStore> store = Gtk::TreeStore::create(columns);
  view.set_model(store);
  view.append_column("", columns.name);
  view.set_headers_visible(false);
  scroll.add(view);
  scroll.set_shadow_type(Gtk::SHADOW_IN);
  scroll.set_vexpand(true);
  return store;
}

void AppendRows(const Glib::RefPtr<Gtk::TreeStore>& store, const FavoritesTreeColumns& columns,
                const Gtk::TreeNodeChildren& parent, const std::vector<FavoritesTreeNode>& nodes, bool skip_links) {
  for (const FavoritesTreeNode& node : nodes) {
    // Skipping comes before the recursion, so whatever lies below a link is left out with it.
    if (skip_links && node.is_link) continue;
    Gtk::TreeRow row = *store->append(parent);
    row[columns.name] = node.name;
    row[columns.path] = node.path.string();
    row[columns.is_folder] = node.is_folder;
    AppendRows(store, columns, row.children(), node.children, skip_links);
  }
}

// Compares the exact text AppendRows stored, so another spelling of the same path is not found. No
// match gives an empty iterator, which tests false.
Gtk::TreeIter FindRow(const FavoritesTreeColumns& columns, const Gtk::TreeNodeChildren& rows, const std::string& path) {
  for (const Gtk::TreeRow& row : rows) {
    if (row.get_value(columns.path) == path) return row;
    if (Gtk::TreeIter found = FindRow(columns, row.children(), path)) return found;
  }
  return {};
}

void SelectRow(Gtk::TreeView& view, const Gtk::TreeIter& row) {
  const Gtk::TreePath path = view.get_model()->get_path(row);
  // Opened first, since GTK does not select a row under a collapsed parent.
  view.expand_to_path(path);
  view.get_selection()->select(row);
  view.scroll_to_row(path);
}

}  // namespace velnor::platform
