/*
 * Puts a page's script dialogs and permission questions to the user in one bar and carries the
 * answer back to WebKit. The free functions sort addresses, name permission kinds and word them;
 * DialogFlood judges how quickly dialogs follow one another. ShowDialog and AskPermission share
 * the same widgets, so each first closes whatever question is open, then stores the request with
 * its callback and sets up the widgets it needs. The buttons, Enter and Dismiss all end in Answer,
 * which empties the members, hides the bar and then replies.
 */
#include "webbrowser/page_requests.h"

#include <atkmm/object.h>

#include "platform/guard.h"

namespace velnor {

// The scheme is lowercased before the comparison, so "MAILTO:" counts as "mailto:" and gives true,
// while "HTTPS:" gives false. Text without a well-formed scheme, such as a relative path, also
// gives false.
bool IsOtherProgramsAddress(const std::string& uri) {
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  if (!scheme) return false;
  std::string lower(scheme);
  g_free(scheme);
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  static constexpr const char* kShownHere[] = {"http", "https", "file", "about", "data", "blob", "javascript",
                                               "ftp", "view-source", "ws", "wss", "resource", "webkit"};
  for (const char* shown : kShownHere)
    if (lower == shown) return false;
  return true;
}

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

// Only the last three times are kept. Dialogs at 0, 4 and 9 seconds give true on the third (9 is
// within 10); one more at 15 gives false, being 11 seconds after the one at 4.
bool DialogFlood::Shown(gint64 now_us) {
  recent_.push_back(now_us);
  while (recent_.size() > 3) recent_.pop_front();
  return recent_.size() == 3 && now_us - recent_.front() <= kWindowUs;
}

PageRequestBar::PageRequestBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6) {
  set_border_width(8);
  get_style_context()->add_class("velnor-page-request");
  message_.set_line_wrap(true);
  message_.set_xalign(0.0f);
  message_.set_selectable(true);
  pack_start(message_, Gtk::PACK_SHRINK);
  pack_start(input_, Gtk::PACK_SHRINK);
  pack_start(block_more_, Gtk::PACK_SHRINK);
  buttons_.pack_end(cancel_, Gtk::PACK_SHRINK);
  buttons_.pack_end(ok_, Gtk::PACK_SHRINK);
  pack_start(buttons_, Gtk::PACK_SHRINK);
  ok_.signal_clicked().connect([this] { Answer(true, true); });
  cancel_.signal_clicked().connect([this] { Answer(false, true); });
  input_.signal_activate().connect([this] { Answer(true, true); });
  // Keeps a show_all on a parent from revealing an empty bar; ShowDialog and AskPermission
  // therefore show the bar and its children one by one.
  set_no_show_all(true);
  // Assistive technology hears it as the page's dialog.
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_ALERT);
}

// An open question still gets its "no" here, which also releases the dialog reference.
PageRequestBar::~PageRequestBar() { Dismiss(); }

void PageRequestBar::ShowDialog(WebKitScriptDialog* dialog, const std::string& site, bool offer_block,
                                std::function<void()> blocked) {
  Dismiss();
  // The extra reference keeps the dialog alive after this call returns, until Answer closes and
  // releases it.
  dialog_ = webkit_script_dialog_ref(dialog);
  blocked_ = std::move(blocked);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  std::string text = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM
                         ? "此网页上您输入的内容可能不会保存。确定要离开此网页吗？"
                         : std::string(webkit_script_dialog_get_message(dialog));
  message_.set_text(site + " 显示：\n" + text);
  input_.set_visible(type == WEBKIT_SCRIPT_DIALOG_PROMPT);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) input_.set_text(webkit_script_dialog_prompt_get_default_text(dialog));
  cancel_.set_visible(type != WEBKIT_SCRIPT_DIALOG_ALERT);
  ok_.set_label(type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? "离开" : "确定");
  cancel_.set_label(type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? "留下" : "取消");
  block_more_.set_active(false);
  block_more_.set_visible(offer_block);
  message_.show();
  ok_.show();
  buttons_.show();
  show();
  (type == WEBKIT_SCRIPT_DIALOG_PROMPT ? static_cast<Gtk::Widget&>(input_) : ok_).grab_focus();
}

void PageRequestBar::AskPermission(WebKitPermissionRequest* request, const std::string& site, const std::string& kind,
                                   std::function<void(bool)> answer) {
  Dismiss();
  permission_ = GObjectRef<WebKitPermissionRequest>::Adopt(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
  permission_answer_ = std::move(answer);
  message_.set_text(site + " 想要" + PermissionWording(kind) + "。");
  ok_.set_label("允许");
  cancel_.set_label("拒绝");
  input_.hide();
  block_more_.hide();
  message_.show();
  ok_.show();
  cancel_.show();
  buttons_.show();
  show();
}

void PageRequestBar::Answer(bool yes, bool by_user) {
  // Emptied first, so that a call arriving here again during the reply finds no dialog and cannot
  // answer or release it twice.
  if (WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr)) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && yes) {
      webkit_script_dialog_prompt_set_text(dialog, input_.get_text().c_str());
    } else if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
      webkit_script_dialog_confirm_set_confirmed(dialog, yes);
    }
    // Box and callback are read before the close: if the page opened its next dialog at once,
    // ShowDialog would overwrite both.
    const bool block = block_more_.get_visible() && block_more_.get_active();
    auto blocked = std::move(blocked_);
    hide();
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    if (by_user && block && blocked) DiscardFailures([&] { blocked(); });
  }
  if (permission_) {
    auto request = std::move(permission_);
    auto answer = std::move(permission_answer_);
    hide();
    if (yes) {
      webkit_permission_request_allow(request.get());
    } else {
      webkit_permission_request_deny(request.get());
    }
    // Only the user's own answer is kept: a question that went unanswered
    // is asked again next time.
    if (by_user && answer) DiscardFailures([&] { answer(yes); });
  }
}

// Neither callback runs on this path, since by_user is false; with nothing open the call does
// nothing.
void PageRequestBar::Dismiss() {
  if (dialog_ || permission_) Answer(false, false);
}

}  // namespace velnor
