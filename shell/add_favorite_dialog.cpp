/*
 * Runs a modeless dialog that asks for a name and a folder and writes a page's address there as a
 * shortcut. Open stores the page and its callback, reloads the folder tree from disk and shows the
 * window. Accept and Cancel both end in Finish, which hides the window and answers the callback; a
 * failed Accept instead leaves it open with the error in status_.
 */
#include "shell/add_favorite_dialog.h"

#include "platform/base/safe_file_name.h"
#include "shell/favorites_files.h"

namespace velnor::platform {

namespace fs = std::filesystem;

AddFavoriteDialog::AddFavoriteDialog(Gtk::Window* parent, fs::path favorites_root) : root_(std::move(favorites_root)) {
  set_title("添加到收藏夹");
  if (parent) set_transient_for(*parent);
  set_modal(false);
  set_default_size(420, 360);
  add_button("取消", Gtk::RESPONSE_CANCEL);
  add_button("确定", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  // Together with the default response set above, Enter in this field acts as OK.
  name_.set_activates_default(true);
  name_.set_hexpand(true);
  name_label_.set_mnemonic_widget(name_);
  name_label_.set_xalign(0);
  folder_label_.set_mnemonic_widget(folders_);
  folder_label_.set_xalign(0);
  store_ = ShowFavoritesTree(folders_, folders_scroll_, columns_);
  folders_scroll_.set_hexpand(true);
  new_folder_.set_halign(Gtk::ALIGN_START);
  status_.set_xalign(0);
  status_.set_line_wrap(true);

  grid_.set_row_spacing(6);
  grid_.set_column_spacing(6);
  grid_.set_border_width(8);
  grid_.attach(name_label_, 0, 0);
  grid_.attach(name_, 1, 0);
  grid_.attach(folder_label_, 0, 1, 2, 1);
  grid_.attach(folders_scroll_, 0, 2, 2, 1);
  grid_.attach(new_folder_, 0, 3, 2, 1);
  grid_.attach(status_, 0, 4, 2, 1);
  get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
  get_content_area()->show_all();

  new_folder_.signal_clicked().connect([this] { NewFolder(); });
  // Escape or closing the window arrives as another response, so it counts as Cancel.
  signal_response().connect([this](int response) {
    if (response == Gtk::RESPONSE_OK) {
      Accept();
    } else {
      Cancel();
    }
  });
}

void AddFavoriteDialog::Open(const std::string& title, const std::string& url, Done done,
                             std::filesystem::path icon_file) {
  // A dialog still open for an earlier page now adds this one instead.
  url_ = url;
  icon_file_ = std::move(icon_file);
  done_ = std::move(done);
  name_.set_text(MakeSafeFileName(title));
  status_.set_text("");
  LoadFolders(root_);
  show();
  present();
  name_.grab_focus();
}

void AddFavoriteDialog::Accept() {
  const FavoritesFileResult result = AddUrlFavorite(ChosenFolder(), name_.get_text().raw(), url_, icon_file_);
  // done_ is kept, so the user can change the name or folder and press OK again.
  if (!result.ok()) {
    status_.set_text(result.error);
    return;
  }
  Finish(true);
}

void AddFavoriteDialog::Cancel() { Finish(false); }

void AddFavoriteDialog::NewFolder() {
  const FavoritesFileResult result = CreateFavoritesFolder(ChosenFolder(), kNewFolderName);
  if (!result.ok()) {
    status_.set_text(result.error);
    return;
  }
  status_.set_text("");
  // result.path may carry a number, so the row to select is found by the path really created.
  LoadFolders(result.path);
}

fs::path AddFavoriteDialog::ChosenFolder() {
  if (Gtk::TreeIter row = folders_.get_selection()->get_selected()) return fs::path(row->get_value(columns_.path));
  return root_;
}

// Returns false and leaves the selection alone when no row has this path; LoadFolders then falls
// back to the top row.
bool AddFavoriteDialog::ChooseFolder(const fs::path& folder) {
  Gtk::TreeIter row = FindRow(columns_, store_->children(), folder.string());
  if (!row) return false;
  SelectRow(folders_, row);
  return true;
}

void AddFavoriteDialog::LoadFolders(const fs::path& select) {
  store_->clear();
  Gtk::TreeRow top = *store_->append();
  top[columns_.name] = "收藏夹";
  top[columns_.path] = root_.string();
  top[columns_.is_folder] = true;
  // Folders reached through links may lead out of the Favorites tree: no
  // favorite is written there.
  AppendRows(store_, columns_, top.children(), ReadFavoritesTree(root_, true), true);
  folders_.expand_all();
  if (!ChooseFolder(select)) SelectRow(folders_, top);
}

void AddFavoriteDialog::Finish(bool added) {
  hide();
  // Emptied before the call, so a callback that calls Open again keeps its new done_, and the
  // local copy outlives a dialog destroyed during the call.
  Done done = std::move(done_);
  done_ = nullptr;
  // Last: the owner may do anything in it.
  if (done) done(added);
}

}  // namespace velnor::platform
