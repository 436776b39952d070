/*
 * Lets the user browse the Favorites tree and create, rename, move or trash its entries. The
 * button handlers work from the selected row's path, leave the disk work to the favorites file
 * functions, report through Tell, and after a success rebuild the view from disk with Reload. Tree
 * rows carry their own paths, while the move list is paired by position with move_targets_, so
 * both are refilled together. Open does the first fill; Close hands control back through the
 * stored callback.
 */
#include "shell/organize_favorites_dialog.h"

#include <cstddef>

#include "platform/base/safe_file_name.h"

namespace velnor::platform {

namespace fs = std::filesystem;

OrganizeFavoritesDialog::OrganizeFavoritesDialog(Gtk::Window* parent, fs::path favorites_root)
    : root_(std::move(favorites_root)) {
  set_title("整理收藏夹");
  if (parent) set_transient_for(*parent);
  set_modal(false);
  set_default_size(480, 440);
  add_button("关闭(_C)", Gtk::RESPONSE_CLOSE);

  store_ = ShowFavoritesTree(tree_, tree_scroll_, columns_);

  name_label_.set_mnemonic_widget(name_);
  name_label_.set_xalign(0);
  name_.set_hexpand(true);
  move_label_.set_mnemonic_widget(move_target_);
  move_label_.set_xalign(0);
  fields_.set_row_spacing(6);
  fields_.set_column_spacing(6);
  fields_.attach(name_label_, 0, 0);
  fields_.attach(name_, 1, 0);
  fields_.attach(move_label_, 0, 1);
  fields_.attach(move_target_, 1, 1);

  for (Gtk::Button* button : {&new_folder_, &rename_, &move_, &delete_}) buttons_.pack_start(*button, Gtk::PACK_SHRINK);
  status_.set_xalign(0);
  status_.set_line_wrap(true);

  content_.set_border_width(8);
  content_.pack_start(tree_scroll_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(fields_, Gtk::PACK_SHRINK);
  content_.pack_start(buttons_, Gtk::PACK_SHRINK);
  content_.pack_start(status_, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  get_content_area()->show_all();

  tree_.get_selection()->signal_changed().connect([this] { SelectionChanged(); });
  new_folder_.signal_clicked().connect([this] { NewFolder(); });
  rename_.signal_clicked().connect([this] { RenameSelected(); });
  move_.signal_clicked().connect([this] { MoveSelected(); });
  delete_.signal_clicked().connect([this] { DeleteSelected(); });
  // The response code is ignored, so closing the window from its title bar ends in Close just as
  // the button does.
  signal_response().connect([this](int) { Close(); });
}

void OrganizeFavoritesDialog::Open(Closed closed) {
  // Opened again while open: it stays, and tells once when it closes.
  closed_ = std::move(closed);
  status_.set_text("");
  Reload({});
  show();
  present();
}

void OrganizeFavoritesDialog::NewFolder() {
  fs::path parent = root_;
  if (Gtk::TreeIter row = tree_.get_selection()->get_selected()) {
    const fs::path selected(row->get_value(columns_.path));
    // A selected folder gets the new one inside it; for another entry, say /fav/a.url, the new
    // folder goes beside it in /fav. Without a selection the parent stays root_.
    parent = IsRealFolder(selected) ? selected : selected.parent_path();
  }
  if (!Inside(parent)) return;
  const FavoritesFileResult result = CreateFavoritesFolder(parent, kNewFolderName);
  Tell(result, "已新建文件夹" + QuotedFileName(result.path) + "。");
  if (result.ok()) Reload(result.path);
}

void OrganizeFavoritesDialog::RenameSelected() {
  const fs::path item = Selected();
  if (item.empty()) {
    status_.set_text("请先选择要重命名的项目。");
    return;
  }
  const FavoritesFileResult result = RenameFavorite(item, name_.get_text().raw());
  Tell(result, "已重命名为" + QuotedFileName(result.path) + "。");
  if (result.ok()) Reload(result.path);
}

void OrganizeFavoritesDialog::MoveSelected() {
  const fs::path item = Selected();
  const fs::path target = MoveTarget();
  if (item.empty() || target.empty()) {
    status_.set_text("请先选择要移动的项目和目标文件夹。");
    return;
  }
  const FavoritesFileResult result = MoveFavorite(item, target);
  Tell(result, "已移动" + QuotedFileName(item) + "。");
  if (result.ok()) Reload(result.path);
}

void OrganizeFavoritesDialog::DeleteSelected() {
  const fs::path item = Selected();
  if (item.empty()) {
    status_.set_text("请先选择要删除的项目。");
    return;
  }
  const FavoritesFileResult result = TrashFavorite(item);
  Tell(result, "已把" + QuotedFileName(item) + "移到回收站。");
  // The trashed entry has no row to return to, so its parent is tried; Select just returns false
  // if no row has that path.
  if (result.ok()) Reload(item.parent_path());
}

void OrganizeFavoritesDialog::Close() {
  hide();
  if (error_box_) error_box_->hide();
  // The callback is taken out before it runs: a second Close then finds none and tells nobody, and
  // the callback may itself call Open without its new callback being wiped.
  Closed closed = std::move(closed_);
  closed_ = nullptr;
  // Last: the owner may do anything in it.
  if (closed) closed();
}

bool OrganizeFavoritesDialog::Select(const fs::path& item) {
  Gtk::TreeIter row = FindRow(columns_, store_->children(), item.string());
  if (!row) return false;
  SelectRow(tree_, row);
  return true;
}

fs::path OrganizeFavoritesDialog::Selected() {
  Gtk::TreeIter row = tree_.get_selection()->get_selected();
  if (!row) return {};
  fs::path item(row->get_value(columns_.path));
  // Refusing root_ keeps rename, move and delete off the Favorites folder itself; callers read an
  // empty path as nothing usable selected.
  return Inside(item) && item != root_ ? item : fs::path();
}

fs::path OrganizeFavoritesDialog::MoveTarget() {
  const int chosen = move_target_.get_active_row_number();
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= move_targets_.size()) return {};
  return move_targets_[static_cast<std::size_t>(chosen)];
}

bool OrganizeFavoritesDialog::ChooseMoveTarget(const fs::path& folder) {
  for (std::size_t i = 0; i < move_targets_.size(); ++i) {
    if (move_targets_[i] == folder) {
      move_target_.set_active(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void OrganizeFavoritesDialog::Reload(const fs::path& select) {
  const std::vector<FavoritesTreeNode> tree = ReadFavoritesTree(root_, false);
  store_->clear();
  AppendRows(store_, columns_, store_->children(), tree, false);
  tree_.expand_all();
  if (!select.empty()) Select(select);

  // Move targets: the Favorites folder and every folder below it that is
  // not reached through a link, shown as a path.
  const fs::path previous = MoveTarget();
  // The earlier choice has to be read before this line, because MoveTarget looks it up in
  // move_targets_.
  move_targets_.clear();
  move_target_.remove_all();
  const std::function<void(const std::vector<FavoritesTreeNode>&, const std::string&)> add_folders =
      [&](const std::vector<FavoritesTreeNode>& nodes, const std::string& prefix) {
        for (const FavoritesTreeNode& node : nodes) {
          if (!node.is_folder || node.is_link) continue;
          const std::string shown = prefix + "/" + node.name;
          // Row i of the box must stand for move_targets_[i], so both grow in step. A folder News
          // holding Daily adds 收藏夹/News, then 收藏夹/News/Daily.
          move_targets_.push_back(node.path);
          move_target_.append(shown);
          add_folders(node.children, shown);
        }
      };
  move_targets_.push_back(root_);
  move_target_.append("收藏夹");
  add_folders(tree, "收藏夹");
  // Keeps the chosen target across refills. On the first fill, or when that folder is no longer
  // listed, row 0 is taken, the Favorites folder.
  if (!ChooseMoveTarget(previous)) move_target_.set_active(0);
}

void OrganizeFavoritesDialog::SelectionChanged() {
  Gtk::TreeIter row = tree_.get_selection()->get_selected();
  name_.set_text(row ? row->get_value(columns_.name) : Glib::ustring());
}

void OrganizeFavoritesDialog::Tell(const FavoritesFileResult& result, const std::string& done_text) {
  if (result.ok()) {
    status_.set_text(done_text);
    return;
  }
  status_.set_text(result.error);
  error_box_ =
      std::make_unique<Gtk::MessageDialog>(*this, result.error, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, false);
  // Only hides the box: resetting error_box_ here would destroy the object whose signal is still
  // being emitted.
  error_box_->signal_response().connect([this](int) { error_box_->hide(); });
  error_box_->show();
}

bool OrganizeFavoritesDialog::Inside(const fs::path& path) const {
  // Compares the text of the paths without asking the disk. With root_ /h/fav, /h/fav/a gives "a"
  // and root_ itself gives ".", both inside; /h/fav/../x normalizes to /h/x and gives "../x",
  // outside. The result is empty when no relative path can be formed.
  const fs::path relative = path.lexically_normal().lexically_relative(root_.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace velnor::platform
