#pragma once
// What a page asks of the user through its tab: script dialogs (alert,
// confirm, prompt, leaving a page with unsaved input), permissions
// (location, notifications, camera, microphone, clipboard), a site's login
// (HTTP authentication) and printing again soon. Each shows as a bar inside
// the tab, in Chinese, read by screen readers, and holds up only that tab's
// page.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/address/web_address.h"
#include "platform/base/gobject_ref.h"

namespace velnor {

using platform::address::IsOtherProgramsAddress;

// What kind of permission a request asks for; "" when it is none the
// browser asks the user about.
std::string PermissionKindOf(WebKitPermissionRequest* request);
// How the bar names it: "使用您的位置信息" and so on.
std::string PermissionWording(const std::string& kind);

// Whether a page's next dialog (or print request) comes so soon after the
// user answered its last one that the user should be offered to block more:
// within kQuietUs of that answer, however long the last one was read (as
// Firefox does).
class DialogFlood {
 public:
  static constexpr gint64 kQuietUs = 3 * G_USEC_PER_SEC;
  // The user answered (or closed) the page's last dialog at `now_us`.
  void Answered(gint64 now_us) { answered_us_ = now_us; }
  // A dialog is to be shown at `now_us`: true when it should offer to block more.
  bool TooSoon(gint64 now_us) const { return answered_us_ && now_us - *answered_us_ < kQuietUs; }

 private:
  std::optional<gint64> answered_us_;
};

class PageRequestBar : public Gtk::Box {
 public:
  // The user answered a dialog (Escape included): yes (确定, 离开, 打印…) or
  // no; `block_more`: with "阻止此网页创建更多对话框" ticked.
  using Answered = std::function<void(bool yes, bool block_more)>;

  PageRequestBar();
  ~PageRequestBar() override;

  // Shows the page's dialog; it is answered when the user presses a button.
  // (A question still open is first dismissed.) `offer_block`: offer
  // "阻止此网页创建更多对话框".
  void ShowDialog(WebKitScriptDialog* dialog, const std::string& site, bool offer_block, Answered answered);
  // Asks about a permission; `answer` gets the user's choice.
  void AskPermission(WebKitPermissionRequest* request, const std::string& site, const std::string& kind,
                     std::function<void(bool allowed)> answer);
  // The engine's login question (HTTP authentication, proxy or site): 登录
  // goes on with the typed user name and password, kept for this run's
  // session only; 取消 goes on without them, so the site's refusal shows.
  void AskLogin(WebKitAuthenticationRequest* request);
  // The page wants to print again soon after its last print dialog: 打印…
  // calls `print`; either answer tells `answered`.
  void AskPrint(const std::string& site, std::function<void()> print, Answered answered);
  // Answers what is asked the safe way, as Escape does: alert 确定, confirm
  // and prompt 取消, leaving a page 留下, a permission 拒绝 (not kept, as
  // when unanswered), a login or print 取消. False when nothing was asked.
  bool AnswerSafely();
  // Whatever is asked is answered "no" (the page goes, or moves on).
  void Dismiss();

  bool Asking() const { return asking_ != Asked::kNothing; }
  // A dialog of the page waits for the user, and the page's web process with it.
  bool AsksDialog() const { return asking_ == Asked::kDialog; }
  // A dialog of the page came, or went (answered or dismissed).
  sigc::signal<void()>& OnDialogChange() { return on_dialog_change_; }
  const Gtk::Label& Message() const { return message_; }
  Gtk::Entry& Input() { return input_; }
  Gtk::Entry& UserName() { return user_; }
  Gtk::Entry& Password() { return password_; }
  Gtk::Button& OkButton() { return ok_; }
  Gtk::Button& CancelButton() { return cancel_; }
  Gtk::CheckButton& BlockMore() { return block_more_; }

 private:
  enum class Asked { kNothing, kDialog, kPermission, kLogin, kPrint };
  // Who answers: the user's button, the user's Escape, or nobody (the page
  // went, or another question took the bar).
  enum class By { kUser, kEscape, kNobody };

  void Answer(bool yes, By by);
  void AnswerDialog(bool yes, By by);
  void AnswerPermission(bool yes, By by);
  void AnswerLogin(bool yes, By by);
  void AnswerPrint(bool yes, By by);
  // Shows the bar with the widgets of the question asked.
  void ShowQuestion(Asked asked, const std::string& ok, const std::string& cancel);
  // The keyboard goes to the question, once the bar is on the screen.
  void FocusQuestion();
  static void LoginCancelled(WebKitAuthenticationRequest* request, PageRequestBar* self);

  Gtk::Label message_;
  Gtk::Entry input_;
  Gtk::Grid login_fields_;
  Gtk::Label user_label_{"用户名"};
  Gtk::Label password_label_{"密码"};
  Gtk::Entry user_;
  Gtk::Entry password_;
  Gtk::CheckButton block_more_{"阻止此网页创建更多对话框"};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button ok_{"确定"};
  Gtk::Button cancel_{"取消"};
  Asked asking_ = Asked::kNothing;
  WebKitScriptDialog* dialog_ = nullptr;  // referenced while shown
  GObjectRef<WebKitPermissionRequest> permission_;
  GObjectRef<WebKitAuthenticationRequest> login_;
  std::function<void(bool)> permission_answer_;
  std::function<void()> print_;
  Answered answered_;
  sigc::signal<void()> on_dialog_change_;
};

}  // namespace velnor
