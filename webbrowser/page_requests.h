#pragma once
// What a page asks of the user through its tab: script dialogs (alert,
// confirm, prompt, leaving a page with unsaved input) and permissions
// (location, notifications, camera, microphone, clipboard). Each shows as a
// bar inside the tab, in Chinese, read by screen readers, and holds up only
// that tab's page.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/gobject_ref.h"

namespace velnor {

// Whether `uri` is for another program (mailto:, tel:, magnet: ...): a
// well-formed scheme the browser does not show itself.
bool IsOtherProgramsAddress(const std::string& uri);

// What kind of permission a request asks for; "" when it is none the
// browser asks the user about.
std::string PermissionKindOf(WebKitPermissionRequest* request);
// How the bar names it: "使用您的位置信息" and so on.
std::string PermissionWording(const std::string& kind);

// Whether a run of dialogs is quick enough to offer blocking further ones:
// the third within `window_us` of the first of the three.
class DialogFlood {
 public:
  static constexpr gint64 kWindowUs = 10 * G_USEC_PER_SEC;
  // A dialog is shown now; true when the user should be offered to block more.
  bool Shown(gint64 now_us);

 private:
  std::deque<gint64> recent_;
};

class PageRequestBar : public Gtk::Box {
 public:
  PageRequestBar();
  ~PageRequestBar() override;

  // Shows the page's dialog; it is answered when the user presses a button.
  // (A question still open is first dismissed.)
  // `offer_block`: offer "阻止此网页创建更多对话框". `blocked` is told when
  // the user takes that offer.
  void ShowDialog(WebKitScriptDialog* dialog, const std::string& site, bool offer_block, std::function<void()> blocked);
  // Asks about a permission; `answer` gets the user's choice.
  void AskPermission(WebKitPermissionRequest* request, const std::string& site, const std::string& kind,
                     std::function<void(bool allowed)> answer);
  // Whatever is asked is answered "no" (the page goes, or moves on).
  void Dismiss();

  bool Asking() const { return dialog_ || permission_; }
  const Gtk::Label& Message() const { return message_; }
  Gtk::Entry& Input() { return input_; }
  Gtk::Button& OkButton() { return ok_; }
  Gtk::Button& CancelButton() { return cancel_; }
  Gtk::CheckButton& BlockMore() { return block_more_; }

 private:
  // `by_user`: pressed by the user, not dismissed because the page went.
  void Answer(bool yes, bool by_user);

  Gtk::Label message_;
  Gtk::Entry input_;
  Gtk::CheckButton block_more_{"阻止此网页创建更多对话框"};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button ok_{"确定"};
  Gtk::Button cancel_{"取消"};
  WebKitScriptDialog* dialog_ = nullptr;  // referenced while shown
  GObjectRef<WebKitPermissionRequest> permission_;
  std::function<void()> blocked_;
  std::function<void(bool)> permission_answer_;
};

}  // namespace velnor
