#pragma once
// The options dialog: the home page, how long history is kept, and clearing
// history, typed addresses, cookies and the cache.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/spinbutton.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/lifetime.h"

namespace velnor {

class WindowOwner;

class OptionsDialog : public Gtk::Dialog {
 public:
  explicit OptionsDialog(WindowOwner& browser);

  // Reads the settings into the fields and shows the dialog.
  void Open();
  // Writes the fields. On failure tells the user why and returns false.
  bool Apply();

  Gtk::Entry& HomePage() { return home_; }
  Gtk::SpinButton& HistoryDays() { return days_; }
  Gtk::CheckButton& ReopenTabs() { return reopen_tabs_; }
  // What the dialog last told the user.
  std::string Status() const { return status_.get_text(); }
  Gtk::Button& ClearHistoryButton() { return clear_history_; }
  Gtk::Button& ClearSiteDataButton() { return clear_site_data_; }
  const LifetimeToken& Lifetime() const { return lifetime_; }

 private:
  void OnResponse(int response);
  void Tell(const std::string& message, bool error);
  void ClearSiteData();

  WindowOwner& browser_;
  Gtk::Frame home_frame_{"主页"};
  Gtk::Grid home_grid_;
  Gtk::Label home_label_{"地址(_R):", true};
  Gtk::Entry home_;
  Gtk::Box home_buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button use_current_{"使用当前页(_C)", true};
  Gtk::Button use_blank_{"使用空白页(_B)", true};
  Gtk::CheckButton reopen_tabs_{"启动时打开上次关闭时的标签页(_T)", true};
  Gtk::Frame history_frame_{"浏览历史记录"};
  Gtk::Grid history_grid_;
  Gtk::Label days_label_{"网页保存在历史记录中的天数(_K):", true};
  Gtk::SpinButton days_;
  Gtk::Box clear_buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button clear_history_{"删除历史记录(_H)", true};
  Gtk::Button clear_typed_{"清除地址栏记录(_T)", true};
  Gtk::Button clear_site_data_{"删除 Cookie 和缓存(_I)", true};
  Gtk::Label status_;
  std::unique_ptr<Gtk::MessageDialog> error_box_;
  LifetimeToken lifetime_;
};

}  // namespace velnor
