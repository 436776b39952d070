#include "shell/favorites_files.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/shell_namespace/favorites_folder.h"
#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/safe_file_name.h"
#include "platform/shell_namespace/shell_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;

// Tries before giving up on finding a free "name (N)".
constexpr int kMaxNumberedNames = 1000;

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() > ending.size() &&
         g_ascii_strncasecmp(text.data() + text.size() - ending.size(), ending.data(), ending.size()) == 0;
}

// The ".url" or ".lnk" ending of a shortcut's file name, as spelt; "" for
// anything else.
std::string ShortcutEnding(const std::string& file_name) {
  for (std::string_view ending : {".url", ".lnk"})
    if (EndsWithIgnoringCase(file_name, ending)) return file_name.substr(file_name.size() - ending.size());
  return {};
}

std::string NumberedName(const std::string& name, int number, std::string_view ending) {
  std::string numbered = name;
  if (number > 1) numbered += " (" + std::to_string(number) + ")";
  numbered += ending;
  return numbered;
}

std::string Quoted(const fs::path& item) { return "“" + utf8::MakeValid(item.filename().string()) + "”"; }

std::string SystemError(int error) { return WriteFailureReason(error) + "。"; }

FavoritesFileResult Failure(std::string text) { return FavoritesFileResult{{}, std::move(text)}; }

// Renames without ever replacing what is at `to`.
std::string RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    // This file system cannot refuse atomically; look first.
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return "已有同名的项目" + Quoted(to) + "。";
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    error = errno;
  }
  if (error == EEXIST || error == ENOTEMPTY) return "已有同名的项目" + Quoted(to) + "。";
  return SystemError(error);
}

bool IsRealFolder(const fs::path& item) {
  std::error_code ec;
  return fs::symlink_status(item, ec).type() == fs::file_type::directory;
}

// True when `path` is `folder` or lies below it, symbolic links resolved.
bool IsSameOrBelow(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path inner = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path relative = inner.lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

void ReadTree(IShellFolder& folder, bool folders_only, int depth, std::vector<FavoritesTreeNode>& out) {
  std::vector<PidlPtr> items;
  try {
    items = folder.EnumObjects(SHCONTF_FOLDERS | (folders_only ? 0 : SHCONTF_NONFOLDERS));
  } catch (const ShellError&) {
    return;  // an unreadable folder shows empty
  }
  std::stable_sort(items.begin(), items.end(), [&](const PidlPtr& a, const PidlPtr& b) {
    return CompareResultOrder(folder.CompareIDs(0, a.get(), b.get())) < 0;
  });
  for (const PidlPtr& item : items) {
    try {
      FavoritesTreeNode node;
      const SFGAOF attributes = folder.GetAttributesOf(item.get(), SFGAO_FOLDER | SFGAO_LINK);
      node.is_folder = attributes & SFGAO_FOLDER;
      node.is_link = attributes & SFGAO_LINK;
      node.name = StrRetToText(folder.GetDisplayNameOf(item.get(), SHGDN_NORMAL), item.get());
      node.path = StrRetToText(folder.GetDisplayNameOf(item.get(), SHGDN_FORPARSING), item.get());
      if (node.is_folder && !node.is_link && depth + 1 < kMaxTreeDepth) {
        RefPtr<IShellFolder> child = folder.BindToObject(item.get());
        ReadTree(*child, folders_only, depth + 1, node.children);
      }
      out.push_back(std::move(node));
    } catch (const ShellError&) {
      // Gone since it was listed: leave it out.
    }
  }
}

void AppendRows(const Glib::RefPtr<Gtk::TreeStore>& store, const FavoritesTreeColumns& columns,
                const Gtk::TreeNodeChildren& parent, const std::vector<FavoritesTreeNode>& nodes, bool skip_links) {
  for (const FavoritesTreeNode& node : nodes) {
    if (skip_links && node.is_link) continue;
    Gtk::TreeRow row = *store->append(parent);
    row[columns.name] = node.name;
    row[columns.path] = node.path.string();
    row[columns.is_folder] = node.is_folder;
    AppendRows(store, columns, row.children(), node.children, skip_links);
  }
}

// The row whose path column is `path`, searched depth first.
Gtk::TreeIter FindRow(const FavoritesTreeColumns& columns, const Gtk::TreeNodeChildren& rows, const std::string& path) {
  for (const Gtk::TreeRow& row : rows) {
    if (row.get_value(columns.path) == path) return row;
    if (Gtk::TreeIter found = FindRow(columns, row.children(), path)) return found;
  }
  return {};
}

void SelectRow(Gtk::TreeView& view, const Gtk::TreeIter& row) {
  const Gtk::TreePath path = view.get_model()->get_path(row);
  view.expand_to_path(path);
  view.get_selection()->select(row);
  view.scroll_to_row(path);
}

}  // namespace

// ---------------------------------------------------------------- names and files

FavoritesFileResult AddUrlFavorite(const fs::path& folder, std::string_view name, std::string_view url) {
  if (!IsRealFolder(folder)) return Failure("找不到文件夹" + Quoted(folder) + "。");
  const std::string safe = MakeSafeFileName(name);
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = folder / NumberedName(safe, number, ".url");
    std::error_code ec;
    if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found && !ec) continue;  // taken
    // Written whole under a hidden name and then named, never over a file
    // that is there (or appears meanwhile).
    const int error = CreateUrlShortcut(candidate, url);
    if (error == EEXIST) continue;
    if (error == EINVAL) return Failure("无法收藏此网页：它的地址不能保存在收藏夹中。");
    if (error != 0) return Failure("无法保存收藏" + Quoted(candidate) + "：" + WriteFailureReason(error) + "。");
    return FavoritesFileResult{candidate, {}};
  }
  return Failure("同名的收藏太多了。");
}

FavoritesFileResult CreateFavoritesFolder(const fs::path& parent, std::string_view name) {
  if (!IsRealFolder(parent)) return Failure("找不到文件夹" + Quoted(parent) + "。");
  const std::string safe = MakeSafeFileName(name, kNewFolderName);
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = parent / NumberedName(safe, number, "");
    if (::mkdir(candidate.c_str(), 0700) == 0) return FavoritesFileResult{candidate, {}};
    if (errno != EEXIST) return Failure("无法新建文件夹" + Quoted(candidate) + "：" + WriteFailureReason(errno) + "。");
  }
  return Failure("同名的文件夹太多了。");
}

FavoritesFileResult RenameFavorite(const fs::path& item, std::string_view new_name) {
  std::error_code ec;
  if (fs::symlink_status(item, ec).type() == fs::file_type::not_found) return Failure("找不到" + Quoted(item) + "。");
  const bool is_folder = fs::is_directory(item, ec);
  std::string file_name = MakeSafeFileName(new_name, "");
  if (file_name.empty()) return Failure("请输入新的名称。");
  if (!is_folder) {
    const std::string ending = ShortcutEnding(item.filename().string());
    if (!ending.empty() && !EndsWithIgnoringCase(file_name, ending)) file_name += ending;
  }
  const fs::path target = item.parent_path() / file_name;
  if (target == item) return FavoritesFileResult{item, {}};
  if (std::string error = RenameWithoutReplacing(item, target); !error.empty()) return Failure(error);
  return FavoritesFileResult{target, {}};
}

FavoritesFileResult MoveFavorite(const fs::path& item, const fs::path& folder) {
  std::error_code ec;
  if (fs::symlink_status(item, ec).type() == fs::file_type::not_found) return Failure("找不到" + Quoted(item) + "。");
  if (!IsRealFolder(folder)) return Failure("找不到文件夹" + Quoted(folder) + "。");
  if (IsRealFolder(item) && IsSameOrBelow(item, folder)) return Failure("不能把文件夹移到它自己里面。");
  const fs::path target = folder / item.filename();
  if (target == item) return FavoritesFileResult{item, {}};
  if (std::string error = RenameWithoutReplacing(item, target); !error.empty()) return Failure(error);
  return FavoritesFileResult{target, {}};
}

FavoritesFileResult TrashFavorite(const fs::path& item) {
  auto file = GObjectRef<GFile>::Adopt(g_file_new_for_path(item.c_str()));
  GErrorOut error;
  if (g_file_trash(file.get(), nullptr, error.out())) return FavoritesFileResult{item, {}};
  return Failure("无法把" + Quoted(item) + "移到回收站（" + error.message() + "），没有删除任何内容。");
}

std::vector<FavoritesTreeNode> ReadFavoritesTree(const fs::path& root, bool folders_only) {
  std::vector<FavoritesTreeNode> nodes;
  RefPtr<IShellFolder> folder = MakeRef<FileSystemFolder>(root);
  ReadTree(*folder, folders_only, 0, nodes);
  return nodes;
}

// ---------------------------------------------------------------- add

AddFavoriteDialog::AddFavoriteDialog(Gtk::Window* parent, fs::path favorites_root) : root_(std::move(favorites_root)) {
  set_title("添加到收藏夹");
  if (parent) set_transient_for(*parent);
  set_modal(false);
  set_default_size(420, 360);
  add_button("取消", Gtk::RESPONSE_CANCEL);
  add_button("确定", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  name_.set_activates_default(true);
  name_.set_hexpand(true);
  name_label_.set_mnemonic_widget(name_);
  name_label_.set_xalign(0);
  folder_label_.set_mnemonic_widget(folders_);
  folder_label_.set_xalign(0);
  store_ = Gtk::TreeStore::create(columns_);
  folders_.set_model(store_);
  folders_.append_column("", columns_.name);
  folders_.set_headers_visible(false);
  folders_scroll_.add(folders_);
  folders_scroll_.set_shadow_type(Gtk::SHADOW_IN);
  folders_scroll_.set_vexpand(true);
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
  signal_response().connect([this](int response) {
    if (response == Gtk::RESPONSE_OK) {
      Accept();
    } else {
      Cancel();
    }
  });
}

void AddFavoriteDialog::Open(const std::string& title, const std::string& url, Done done) {
  // A dialog still open for an earlier page now adds this one instead.
  url_ = url;
  done_ = std::move(done);
  name_.set_text(MakeSafeFileName(title));
  status_.set_text("");
  LoadFolders(root_);
  show();
  present();
  name_.grab_focus();
}

void AddFavoriteDialog::Accept() {
  const FavoritesFileResult result = AddUrlFavorite(ChosenFolder(), name_.get_text().raw(), url_);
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
  LoadFolders(result.path);
}

fs::path AddFavoriteDialog::ChosenFolder() {
  if (Gtk::TreeIter row = folders_.get_selection()->get_selected()) return fs::path(row->get_value(columns_.path));
  return root_;
}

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
  Done done = std::move(done_);
  done_ = nullptr;
  // Last: the owner may do anything in it.
  if (done) done(added);
}

// ---------------------------------------------------------------- organize

OrganizeFavoritesDialog::OrganizeFavoritesDialog(Gtk::Window* parent, fs::path favorites_root)
    : root_(std::move(favorites_root)) {
  set_title("整理收藏夹");
  if (parent) set_transient_for(*parent);
  set_modal(false);
  set_default_size(480, 440);
  add_button("关闭(_C)", Gtk::RESPONSE_CLOSE);

  store_ = Gtk::TreeStore::create(columns_);
  tree_.set_model(store_);
  tree_.append_column("", columns_.name);
  tree_.set_headers_visible(false);
  tree_scroll_.add(tree_);
  tree_scroll_.set_shadow_type(Gtk::SHADOW_IN);
  tree_scroll_.set_vexpand(true);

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
    parent = IsRealFolder(selected) ? selected : selected.parent_path();
  }
  if (!Inside(parent)) return;
  const FavoritesFileResult result = CreateFavoritesFolder(parent, kNewFolderName);
  Tell(result, "已新建文件夹" + Quoted(result.path) + "。");
  if (result.ok()) Reload(result.path);
}

void OrganizeFavoritesDialog::RenameSelected() {
  const fs::path item = Selected();
  if (item.empty()) {
    status_.set_text("请先选择要重命名的项目。");
    return;
  }
  const FavoritesFileResult result = RenameFavorite(item, name_.get_text().raw());
  Tell(result, "已重命名为" + Quoted(result.path) + "。");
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
  Tell(result, "已移动" + Quoted(item) + "。");
  if (result.ok()) Reload(result.path);
}

void OrganizeFavoritesDialog::DeleteSelected() {
  const fs::path item = Selected();
  if (item.empty()) {
    status_.set_text("请先选择要删除的项目。");
    return;
  }
  const FavoritesFileResult result = TrashFavorite(item);
  Tell(result, "已把" + Quoted(item) + "移到回收站。");
  if (result.ok()) Reload(item.parent_path());
}

void OrganizeFavoritesDialog::Close() {
  hide();
  if (error_box_) error_box_->hide();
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
  move_targets_.clear();
  move_target_.remove_all();
  const std::function<void(const std::vector<FavoritesTreeNode>&, const std::string&)> add_folders =
      [&](const std::vector<FavoritesTreeNode>& nodes, const std::string& prefix) {
        for (const FavoritesTreeNode& node : nodes) {
          if (!node.is_folder || node.is_link) continue;
          const std::string shown = prefix + "/" + node.name;
          move_targets_.push_back(node.path);
          move_target_.append(shown);
          add_folders(node.children, shown);
        }
      };
  move_targets_.push_back(root_);
  move_target_.append("收藏夹");
  add_folders(tree, "收藏夹");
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
  error_box_->signal_response().connect([this](int) { error_box_->hide(); });
  error_box_->show();
}

bool OrganizeFavoritesDialog::Inside(const fs::path& path) const {
  const fs::path relative = path.lexically_normal().lexically_relative(root_.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace velnor::platform
