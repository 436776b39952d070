/*
 * Edits the browser settings and clears stored data. Open loads the settings into the fields, and
 * they are written back only by Apply, which the OK and Apply buttons reach through OnResponse.
 * The clear buttons act at once, whatever button closes the dialog later. Each outcome goes
 * through Tell, which puts it in the status line and, for errors, in a message box too. Clearing
 * site data is the one step that finishes later, in a callback.
 */
#include "webbrowser/windows/options_dialog.h"

#include "platform/base/gobject_ref.h"
#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "webbrowser/windows/window_owner.h"

namespace velnor {
OptionsDialog::OptionsDialog(WindowOwner& browser) : browser_(browser) {
  set_title("Internet 选项");
  set_modal(true);
  set_resizable(false);
  set_border_width(8);
  if (Gtk::Window* top = browser.TopWindow()) set_transient_for(*top);

  home_label_.set_mnemonic_widget(home_);
  home_.set_hexpand(true);
  home_.set_width_chars(40);
  home_grid_.set_row_spacing(6);
  home_grid_.set_column_spacing(6);
  home_grid_.set_border_width(8);
  home_grid_.attach(home_label_, 0, 0);
  home_grid_.attach(home_, 1, 0);
  // Packed from the right: the blank page button is rightmost, with the current page button to its
  // left.
  home_buttons_.pack_end(use_blank_, Gtk::PACK_SHRINK);
  home_buttons_.pack_end(use_current_, Gtk::PACK_SHRINK);
  home_grid_.attach(home_buttons_, 0, 1, 2, 1);
  home_grid_.attach(reopen_tabs_, 0, 2, 2, 1);
  home_frame_.add(home_grid_);

  // The spin button clamps to this range, so a stored 5000 would show as 999 and be saved as 999.
  // The range must be set before Open puts a value in.
  days_.set_range(0, 999);
  days_.set_increments(1, 10);
  days_.set_digits(0);
  days_label_.set_mnemonic_widget(days_);
  history_grid_.set_row_spacing(6);
  history_grid_.set_column_spacing(6);
  history_grid_.set_border_width(8);
  history_grid_.attach(days_label_, 0, 0);
  history_grid_.attach(days_, 1, 0);
  clear_buttons_.pack_end(clear_site_data_, Gtk::PACK_SHRINK);
  clear_buttons_.pack_end(clear_typed_, Gtk::PACK_SHRINK);
  clear_buttons_.pack_end(clear_history_, Gtk::PACK_SHRINK);
  history_grid_.attach(clear_buttons_, 0, 1, 2, 1);
  history_frame_.add(history_grid_);

  status_.set_xalign(0);
  Gtk::Box* area = get_content_area();
  area->set_spacing(8);
  area->pack_start(home_frame_, Gtk::PACK_SHRINK);
  area->pack_start(history_frame_, Gtk::PACK_SHRINK);
  area->pack_start(status_, Gtk::PACK_SHRINK);
  add_button("确定", Gtk::RESPONSE_OK);
  add_button("取消", Gtk::RESPONSE_CANCEL);
  add_button("应用(_A)", Gtk::RESPONSE_APPLY);
  set_default_response(Gtk::RESPONSE_OK);
  show_all_children();

  // This fills the field only; the setting changes when Apply runs.
  use_current_.signal_clicked().connect([this] { home_.set_text(browser_.LocationURL()); });
  use_blank_.signal_clicked().connect([this] { home_.set_text("about:blank"); });
  clear_history_.signal_clicked().connect([this] {
    auto store = platform::HistoryStore::Default();
    // Each failure returns early, so the success message is reached only after DeleteAll has
    // reported true.
    if (!store || !store->Usable()) {
      Tell("无法打开历史记录，未删除任何内容。", true);
      return;
    }
    if (!store->DeleteAll()) {
      Tell("无法删除历史记录：写入历史记录文件失败。", true);
      return;
    }
    Tell("历史记录已删除。", false);
  });
  clear_typed_.signal_clicked().connect([this] {
    try {
      browser_settings::ClearTypedUrls();
      Tell("地址栏记录已清除。", false);
    } catch (const std::exception& e) {
      Tell(std::string("无法清除地址栏记录：") + e.what(), true);
    }
  });
  clear_site_data_.signal_clicked().connect([this] { ClearSiteData(); });
  signal_response().connect([this](int response) { OnResponse(response); });
}

void OptionsDialog::ClearSiteData() {
  // Told once the engine has done it, and only then.
  clear_site_data_.set_sensitive(false);
  Tell("正在删除 Cookie 和缓存...", false);
  WebKitWebsiteDataManager* site_data = browser_.SiteData();
  // The callback owns the reference until the engine answers.
  auto waiting = std::make_unique<WeakRef<OptionsDialog>>(this);
  // A time span of 0 means data of every age, not just recent data.
  webkit_website_data_manager_clear(
      site_data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        // Taking ownership first frees the weak reference on every path, including the early
        // return for a dialog that is gone.
        std::unique_ptr<WeakRef<OptionsDialog>> dialog(static_cast<WeakRef<OptionsDialog>*>(data));
        GErrorOut error;
        const bool cleared =
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, error.out());
        OptionsDialog* self = dialog->get();
        if (!self) return;
        self->clear_site_data_.set_sensitive(true);
        if (cleared) {
          self->Tell("Cookie 和缓存已删除。", false);
        } else {
          self->Tell(std::string("无法删除 Cookie 和缓存：") + (error ? error.message() : "未知错误"), true);
        }
      },
      waiting.release());
}

void OptionsDialog::Open() {
  std::string home;
  try {
    home = browser_settings::ReadStartPage();
  } catch (...) {
    // An unreadable setting shows as empty; saving will say what is wrong.
  }
  // The fields are refilled on every opening, so edits abandoned with Cancel don't come back.
  home_.set_text(home);
  days_.set_value(browser_settings::ReadHistoryDays());
  reopen_tabs_.set_active(browser_settings::ReadReopenTabs());
  status_.set_text("");
  show();
  present();
}

bool OptionsDialog::Apply() {
  // The first write that throws skips the rest, and with them the expiry: history isn't trimmed
  // when saving the settings failed. Lowering the days from 20 to 7 expires the store by 7 right
  // away, without waiting for a restart.
  try {
    browser_settings::WriteStartPage(home_.get_text());
    browser_settings::WriteHistoryDays(days_.get_value_as_int());
    browser_settings::WriteReopenTabs(reopen_tabs_.get_active());
    if (auto store = platform::HistoryStore::Default()) store->ExpireOlderThan(days_.get_value_as_int());
    return true;
  } catch (const std::exception& e) {
    Tell(std::string("无法保存设置：") + e.what(), true);
    return false;
  }
}

// Apply keeps the dialog open whether or not saving worked. OK hides it only when saving worked,
// so the user can correct the fields. Cancel and closing the window fall through to hide() without
// writing.
void OptionsDialog::OnResponse(int response) {
  if (response == Gtk::RESPONSE_APPLY) {
    Apply();
    return;
  }
  if (response == Gtk::RESPONSE_OK && !Apply()) return;
  hide();
}

void OptionsDialog::Tell(const std::string& message, bool error) {
  status_.set_text(message);
  if (!error) return;
  // The box is shown without a nested loop, so it must outlive this call and is held in a member.
  // Its response handler only hides it, because deleting it there would destroy the object whose
  // signal is still running; the next error or the dialog's own end frees it.
  error_box_ = std::make_unique<Gtk::MessageDialog>(*this, message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
  error_box_->signal_response().connect([this](int) { error_box_->hide(); });
  error_box_->show();
}

}  // namespace velnor
