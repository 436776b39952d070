#include "webbrowser/page_requests.h"

#include <atkmm/object.h>

#include <utility>

#include "platform/base/guard.h"
#include "webbrowser/page_text.h"

namespace velnor {

std::string PermissionKindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return "location";
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return "notifications";
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool camera = webkit_user_media_permission_is_for_video_device(media);
    const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
    // Tested before the camera and microphone results are used, so a request for a display is
    // "screen" whatever those two say.
    if (webkit_user_media_permission_is_for_display_device(media)) return "screen";
    if (camera && microphone) return "camera+microphone";
    return camera ? "camera" : "microphone";
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return "clipboard";
  return "";
}

// The strings must match those PermissionKindOf returns; a kind not listed here falls through to
// the general wording at the end.
std::string PermissionWording(const std::string& kind) {
  if (kind == "location") return "使用您的位置信息";
  if (kind == "notifications") return "向您显示通知";
  if (kind == "camera+microphone") return "使用您的摄像头和麦克风";
  if (kind == "camera") return "使用您的摄像头";
  if (kind == "microphone") return "使用您的麦克风";
  if (kind == "screen") return "共享您的屏幕";
  if (kind == "clipboard") return "读取剪贴板中的内容";
  return "使用特殊权限";
}

namespace {

// How long a site's own words on its login (the realm) may be in the bar.
constexpr std::size_t kMaxRealmChars = 200;

void NameForScreenReaders(Gtk::Widget& widget, const std::string& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

// "http://127.0.0.1:8080", or the proxy's "host:port", as the login bar names who asks.
std::string LoginAsker(WebKitAuthenticationRequest* request) {
  const std::string host = webkit_authentication_request_get_host(request);
  std::string host_port = host + ":" + std::to_string(webkit_authentication_request_get_port(request));
  if (webkit_authentication_request_is_for_proxy(request)) return "代理服务器 " + host_port;
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  if (!origin) return host_port;
  GCharPtr text(webkit_security_origin_to_string(origin));
  webkit_security_origin_unref(origin);
  return text ? text.get() : host_port;
}

}  // namespace

PageRequestBar::PageRequestBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6) {
  set_border_width(8);
  get_style_context()->add_class("velnor-page-request");
  message_.set_line_wrap(true);
  message_.set_xalign(0.0f);
  message_.set_selectable(true);
  pack_start(message_, Gtk::PACK_SHRINK);
  pack_start(input_, Gtk::PACK_SHRINK);
  login_fields_.set_row_spacing(6);
  login_fields_.set_column_spacing(8);
  user_label_.set_xalign(0.0f);
  password_label_.set_xalign(0.0f);
  user_label_.set_mnemonic_widget(user_);
  password_label_.set_mnemonic_widget(password_);
  user_.set_hexpand(true);
  password_.set_visibility(false);
  password_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  NameForScreenReaders(input_, "回答");
  NameForScreenReaders(user_, "用户名");
  NameForScreenReaders(password_, "密码");
  login_fields_.attach(user_label_, 0, 0);
  login_fields_.attach(user_, 1, 0);
  login_fields_.attach(password_label_, 0, 1);
  login_fields_.attach(password_, 1, 1);
  login_fields_.show_all();
  login_fields_.set_no_show_all(true);
  pack_start(login_fields_, Gtk::PACK_SHRINK);
  pack_start(block_more_, Gtk::PACK_SHRINK);
  buttons_.pack_end(cancel_, Gtk::PACK_SHRINK);
  buttons_.pack_end(ok_, Gtk::PACK_SHRINK);
  pack_start(buttons_, Gtk::PACK_SHRINK);
  ok_.signal_clicked().connect([this] { Answer(true, By::kUser); });
  cancel_.signal_clicked().connect([this] { Answer(false, By::kUser); });
  input_.signal_activate().connect([this] { Answer(true, By::kUser); });
  user_.signal_activate().connect([this] { Answer(true, By::kUser); });
  password_.signal_activate().connect([this] { Answer(true, By::kUser); });
  // A question that comes while its tab is behind takes the keyboard once
  // the tab is shown.
  signal_map().connect([this] { FocusQuestion(); });
  set_no_show_all(true);
  // Assistive technology hears it as the page's dialog.
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_ALERT);
}

// An open question still gets its "no" here, which also releases the dialog reference.
PageRequestBar::~PageRequestBar() { Dismiss(); }

void PageRequestBar::ShowQuestion(Asked asked, const std::string& ok, const std::string& cancel) {
  asking_ = asked;
  ok_.set_label(ok);
  cancel_.set_label(cancel);
  cancel_.set_visible(!cancel.empty());
  if (asked != Asked::kDialog) input_.hide();
  login_fields_.set_visible(asked == Asked::kLogin);
  message_.show();
  ok_.show();
  buttons_.show();
  // What the bar says is its name for a screen reader.
  NameForScreenReaders(*this, message_.get_text());
  show();
  FocusQuestion();
}

void PageRequestBar::FocusQuestion() {
  if (!get_mapped()) return;
  switch (asking_) {
    case Asked::kNothing: return;
    case Asked::kDialog: (input_.get_visible() ? static_cast<Gtk::Widget&>(input_) : ok_).grab_focus(); return;
    case Asked::kLogin: user_.grab_focus(); return;
    // A permission never takes the keyboard: a key meant for something
    // else must not grant it.
    case Asked::kPermission: return;
    case Asked::kPrint: ok_.grab_focus(); return;
  }
}

void PageRequestBar::ShowDialog(WebKitScriptDialog* dialog, const std::string& site, bool offer_block,
                                Answered answered) {
  Dismiss();
  dialog_ = webkit_script_dialog_ref(dialog);
  answered_ = std::move(answered);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  std::string text = leaving ? "此网页上您输入的内容可能不会保存。确定要离开此网页吗？"
                             : std::string(webkit_script_dialog_get_message(dialog));
  message_.set_text(site + " 显示：\n" + text);
  input_.set_visible(type == WEBKIT_SCRIPT_DIALOG_PROMPT);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) input_.set_text(webkit_script_dialog_prompt_get_default_text(dialog));
  block_more_.set_active(false);
  block_more_.set_visible(offer_block);
  ShowQuestion(Asked::kDialog, leaving ? "离开" : "确定",
               type == WEBKIT_SCRIPT_DIALOG_ALERT ? "" : (leaving ? "留下" : "取消"));
  on_dialog_change_.emit();
}

void PageRequestBar::AskPermission(WebKitPermissionRequest* request, const std::string& site, const std::string& kind,
                                   std::function<void(bool)> answer) {
  Dismiss();
  permission_ = GObjectRef<WebKitPermissionRequest>::Share(request);
  permission_answer_ = std::move(answer);
  message_.set_text(site + " 想要" + PermissionWording(kind) + "。");
  block_more_.hide();
  ShowQuestion(Asked::kPermission, "允许", "拒绝");
}

void PageRequestBar::AskLogin(WebKitAuthenticationRequest* request) {
  Dismiss();
  login_ = GObjectRef<WebKitAuthenticationRequest>::Share(request);
  // The engine gives the question up itself when the load goes.
  g_signal_connect(request, "cancelled", G_CALLBACK(LoginCancelled), this);
  std::string text;
  if (webkit_authentication_request_is_retry(request)) text = "用户名或密码不正确，请重新输入。\n";
  text += LoginAsker(request) + " 要求输入用户名和密码。";
  // The site's own words, as plain text on a line of their own.
  const std::string realm = OneLineText(webkit_authentication_request_get_realm(request), kMaxRealmChars);
  if (!realm.empty()) text += "\n网站的说明：“" + realm + "”";
  message_.set_text(text);
  user_.set_text("");
  password_.set_text("");
  block_more_.hide();
  ShowQuestion(Asked::kLogin, "登录", "取消");
}

void PageRequestBar::AskPrint(const std::string& site, std::function<void()> print, Answered answered) {
  Dismiss();
  print_ = std::move(print);
  answered_ = std::move(answered);
  message_.set_text(site + "\n此网页想要打印。");
  block_more_.set_active(false);
  block_more_.show();
  ShowQuestion(Asked::kPrint, "打印…", "取消");
}

bool PageRequestBar::AnswerSafely() {
  if (!Asking()) return false;
  Answer(false, By::kEscape);
  return true;
}

void PageRequestBar::Dismiss() {
  if (Asking()) Answer(false, By::kNobody);
}

void PageRequestBar::Answer(bool yes, By by) {
  const Asked asked = std::exchange(asking_, Asked::kNothing);
  hide();
  switch (asked) {
    case Asked::kNothing: return;
    case Asked::kDialog: AnswerDialog(yes, by); return;
    case Asked::kPermission: AnswerPermission(yes, by); return;
    case Asked::kLogin: AnswerLogin(yes, by); return;
    case Asked::kPrint: AnswerPrint(yes, by); return;
  }
}

void PageRequestBar::AnswerDialog(bool yes, By by) {
  WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr);
  if (!dialog) return;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && yes) {
    webkit_script_dialog_prompt_set_text(dialog, input_.get_text().c_str());
  } else if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
    webkit_script_dialog_confirm_set_confirmed(dialog, yes);
  }
  const bool block = block_more_.get_visible() && block_more_.get_active();
  auto answered = std::exchange(answered_, {});
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  on_dialog_change_.emit();
  if (by != By::kNobody && answered) answered(yes, block);
}

void PageRequestBar::AnswerPermission(bool yes, By by) {
  auto request = std::exchange(permission_, {});
  auto answer = std::exchange(permission_answer_, {});
  if (!request) return;
  if (yes) {
    webkit_permission_request_allow(request.get());
  } else {
    webkit_permission_request_deny(request.get());
  }
  // Only the user's own choice is kept: a question that went unanswered, or
  // was put away with Escape, is asked again next time.
  if (by == By::kUser && answer) DiscardFailures([&] { answer(yes); });
}

void PageRequestBar::AnswerLogin(bool yes, By by) {
  auto request = std::exchange(login_, {});
  if (!request) return;
  g_signal_handlers_disconnect_by_data(request.get(), this);
  if (by == By::kNobody) {
    webkit_authentication_request_cancel(request.get());
  } else if (yes) {
    // Kept by the engine for this run's session only, never on disk.
    WebKitCredential* credential = webkit_credential_new(user_.get_text().c_str(), password_.get_text().c_str(),
                                                         WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(request.get(), credential);
    webkit_credential_free(credential);
  } else {
    // On without a login: the page shows what the site says to that.
    webkit_authentication_request_authenticate(request.get(), nullptr);
  }
  password_.set_text("");
  user_.set_text("");
}

void PageRequestBar::AnswerPrint(bool yes, By by) {
  auto print = std::exchange(print_, {});
  auto answered = std::exchange(answered_, {});
  const bool block = block_more_.get_active();
  if (by == By::kNobody) return;
  if (answered) answered(yes, block);
  if (yes && print) print();
}

void PageRequestBar::LoginCancelled(WebKitAuthenticationRequest*, PageRequestBar* self) {
  if (self->asking_ != Asked::kLogin) return;
  self->asking_ = Asked::kNothing;
  g_signal_handlers_disconnect_by_data(self->login_.get(), self);
  self->login_.reset();
  self->password_.set_text("");
  self->hide();
}

}  // namespace velnor
