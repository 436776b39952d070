// The browser control's side of the user's input in the page (gestures,
// zoom), of what a page asks of the user (dialogs, permissions, logins, full
// screen, printing), of links to new tabs and of addresses for other programs.
#include <gio/gio.h>
#include <glibmm/main.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/address/web_address.h"
#include "platform/base/guard.h"
#include "platform/process/graphics.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/page_scripts.h"
#include "webbrowser/page_text.h"
#include "webbrowser/web_context.h"
#include "webbrowser/windows/context_menu.h"

namespace velnor {

namespace {

// "https://example.com", as the bars name the page that asks.
std::string OriginOf(const char* uri) { return uri ? platform::address::OriginOf(uri) : ""; }

}  // namespace

void BrowserControl::ConnectInput() {
  // A press or a key in the page is a user gesture: it allows one download,
  // one other program and one new window.
  const auto gesture = +[](GtkWidget*, GdkEvent*, BrowserControl* self) -> gboolean {
    self->allowances_.Gesture();
    return FALSE;
  };
  g_signal_connect(view_, "button-press-event", G_CALLBACK(gesture), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(gesture), this);
  // Ctrl and the wheel zoom, as in every browser; the page scrolls otherwise.
  const auto wheel = +[](GtkWidget*, GdkEventScroll* event, BrowserControl* self) -> gboolean {
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    int steps = event->direction == GDK_SCROLL_UP ? 1 : event->direction == GDK_SCROLL_DOWN ? -1 : 0;
    if (event->direction == GDK_SCROLL_SMOOTH) steps = event->delta_y < 0 ? 1 : event->delta_y > 0 ? -1 : 0;
    if (steps != 0) ReportFailures([&] { self->OnZoomRequest.emit(*self, steps); });
    return TRUE;
  };
  g_signal_connect(view_, "scroll-event", G_CALLBACK(wheel), this);
}

void BrowserControl::ConnectPageRequests() {
  ConnectFullScreen();
  g_signal_connect(
      view_, "script-dialog",
      G_CALLBACK(+[](WebKitWebView* view, WebKitScriptDialog* dialog, BrowserControl* self) -> gboolean {
        const bool leaving = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
        if (self->dialogs_blocked_) {
          // As if dismissed: alert goes on, confirm is "no", prompt gives null;
          // a blocked page cannot keep the user on it.
          if (leaving) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
          return TRUE;
        }
        const bool soon = self->dialog_flood_.TooSoon(g_get_monotonic_time());
        WeakRef<BrowserControl> alive(self);
        // The leave-page question names the page, not the address it is about to go to.
        const char* page = leaving ? self->last_location_.c_str() : webkit_web_view_get_uri(view);
        self->request_bar_.ShowDialog(dialog, OriginOf(page), soon, [alive, leaving](bool yes, bool block_more) {
          BrowserControl* browser = alive.get();
          if (!browser) return;
          browser->DialogAnswered(block_more);
          if (leaving && !yes) browser->StayedOnPage();
        });
        if (leaving && alive) self->close_.Shown();
        return TRUE;
      }),
      this);
  g_signal_connect(view_, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, BrowserControl* self) -> gboolean {
                     // Never the engine's own dialog: it is modal and holds the whole window.
                     self->PageAsksToPrint(operation);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(
      view_, "authenticate",
      G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request, BrowserControl* self) -> gboolean {
        switch (webkit_authentication_request_get_scheme(request)) {
          case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
          case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
          case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
            // No certificates of the user's to offer; the site goes on without.
            webkit_authentication_request_cancel(request);
            break;
          default: self->request_bar_.AskLogin(request); break;
        }
        return TRUE;
      }),
      this);
  g_signal_connect(
      view_, "permission-request",
      G_CALLBACK(+[](WebKitWebView* view, WebKitPermissionRequest* request, BrowserControl* self) -> gboolean {
        const std::string kind = PermissionKindOf(request);
        const std::string site = OriginOf(webkit_web_view_get_uri(view));
        if (kind.empty()) {
          webkit_permission_request_deny(request);
          return TRUE;
        }
        if (const auto remembered = RememberedPermission(site, kind)) {
          if (*remembered) {
            webkit_permission_request_allow(request);
          } else {
            webkit_permission_request_deny(request);
          }
          return TRUE;
        }
        self->request_bar_.AskPermission(request, site, kind,
                                         [site, kind](bool allowed) { RememberPermission(site, kind, allowed); });
        return TRUE;
      }),
      this);
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  BrowserControl* self) -> gboolean {
                     const char* link = hit ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
                     const char* image = hit ? webkit_hit_test_result_get_image_uri(hit) : nullptr;
                     WeakRef<BrowserControl> alive(self);
                     MakeChineseContextMenu(
                         menu, link ? link : "", image ? image : "", [alive](const std::string& uri) {
                           if (BrowserControl* browser = alive.get())
                             ReportFailures([&] { browser->OnOpenInNewTab.emit(*browser, uri, false); });
                         });
                     return FALSE;
                   }),
                   this);
  // A page that crashed while its tab was out of sight loads again when the
  // tab is shown, unless it keeps crashing.
  if (!reload_on_show_.connected())
    reload_on_show_ = signal_map().connect([this] {
      if (stand_ins_.ReloadOnShow()) Refresh();
    });
  g_signal_connect(view_, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, const char* failing_uri, GTlsCertificate*, GTlsCertificateFlags,
                                  BrowserControl* self) -> gboolean {
                     // Never shown, whatever the user would click: the page says why.
                     self->load_.Failed();
                     WeakRef<BrowserControl> alive(self);
                     self->ShowAddress(self->address_.Failed(failing_uri ? failing_uri : "", false));
                     if (alive) self->ShowErrorPage(LoadProblem::kCertificate, failing_uri ? failing_uri : "", "");
                     return TRUE;
                   }),
                   this);
}

void BrowserControl::ConnectFullScreen() {
  // Handled here, so the engine never makes the window full screen itself:
  // a window it made full screen stayed so when the page's tab went.
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, BrowserControl* self) -> gboolean {
                     if (!self->full_screen_) {
                       self->full_screen_ = true;
                       ReportFailures([&] { self->OnFullScreenChange.emit(*self, true); });
                     }
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, BrowserControl* self) -> gboolean {
                     self->FullScreenEnded();
                     return TRUE;
                   }),
                   this);
}

void BrowserControl::FullScreenEnded() {
  if (!std::exchange(full_screen_, false)) return;
  ReportFailures([&] { OnFullScreenChange.emit(*this, false); });
}

void BrowserControl::LeaveFullScreen() {
  if (!full_screen_) return;
  RunPageFunction(page_scripts::kLeaveFullScreen, nullptr);
  FullScreenEnded();
}

void BrowserControl::DialogAnswered(bool block_more) {
  dialog_flood_.Answered(g_get_monotonic_time());
  if (block_more) dialogs_blocked_ = true;
}

void BrowserControl::StayedOnPage() {
  // The engine goes on calling the load it gave up "under way", at its
  // address (measured); the control says the page stayed.
  if (ClosePending()) {
    // The user asked to close it, and chose to stay.
    close_.Answered(false);
    return;
  }
  load_.Stayed();
  lost_load_.Over();
  requests_.Started();
  WeakRef<BrowserControl> alive(this);
  ShowAddress(address_.Abandoned());
  if (alive) EmitStatus("");
  if (alive) ReportFailures([&] { OnDownloadComplete.emit(*this); });
}

void BrowserControl::Print() {
  if (!view_) return;
  // The user's own request needs no question, and is never blocked.
  OpenPrintDialog(GObjectRef<WebKitPrintOperation>::Adopt(webkit_print_operation_new(view_)));
}

void BrowserControl::PageAsksToPrint(WebKitPrintOperation* operation) {
  // A page asking while its dialog or another question is up changes
  // nothing: it cannot pull the dialog forward, or put its question away.
  if (dialogs_blocked_ || printing_.DialogOpen() || request_bar_.Asking()) return;
  auto asked = GObjectRef<WebKitPrintOperation>::Share(operation);
  // Right after the last dialog, or from a tab behind, the tab asks first.
  if (!dialog_flood_.TooSoon(g_get_monotonic_time()) && get_mapped()) {
    OpenPrintDialog(asked);
    return;
  }
  WeakRef<BrowserControl> alive(this);
  request_bar_.AskPrint(
      OriginOf(webkit_web_view_get_uri(view_)),
      [alive, asked] {
        if (BrowserControl* browser = alive.get()) browser->OpenPrintDialog(asked);
      },
      [alive](bool, bool block_more) {
        if (BrowserControl* browser = alive.get()) browser->DialogAnswered(block_more);
      });
}

void BrowserControl::OpenPrintDialog(const GObjectRef<WebKitPrintOperation>& operation) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(gobj()));
  printing_.Open(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, print_choices_);
}

bool BrowserControl::OpenInNewTab(WebKitNavigationAction* action, const std::string& uri) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
  const guint button = webkit_navigation_action_get_mouse_button(action);
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  if (button != 2 && !(button == 1 && (modifiers & GDK_CONTROL_MASK))) return false;
  const bool to_front = modifiers & GDK_SHIFT_MASK;
  ReportFailures([&] { OnOpenInNewTab.emit(*this, uri, to_front); });
  return true;
}

bool BrowserControl::OpenElsewhere(const std::string& uri, bool user_gesture) {
  if (!IsOtherProgramsAddress(uri)) return false;
  if (user_gesture && allowances_.other_programs.Take()) {
    OpenElsewhereNow(uri);
  } else {
    EmitStatus("已阻止此网页自行打开其他程序。");
  }
  return true;
}

void BrowserControl::OpenElsewhereNow(const std::string& uri) {
  if (open_elsewhere_) {
    DiscardFailures([&] { open_elsewhere_(uri); });
    return;
  }
  // The callback owns the reference until the desktop answers.
  auto waiting = std::make_unique<WeakRef<BrowserControl>>(this);
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), DesktopLaunchContext().get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<WeakRef<BrowserControl>> browser(static_cast<WeakRef<BrowserControl>*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) return;
        const std::string why = error ? error->message : "";
        g_clear_error(&error);
        if (BrowserControl* self = browser->get()) self->EmitStatus("没有可以打开此链接的程序：" + why);
      },
      waiting.release());
}

}  // namespace velnor
