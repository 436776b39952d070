// The browser control's side of the engine's signals: loads, failures,
// titles, navigation policy, new windows, closes, crashes and the page
// observer's reports; and the title and completion of each load.
#include <glibmm/main.h>
#include <libsoup/soup.h>

#include <utility>

#include "platform/address/web_address.h"
#include "platform/base/guard.h"
#include "platform/profile/history_store.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/network_message.h"
#include "webbrowser/page_scripts.h"
#include "webbrowser/page_text.h"
#include "webprocess/page_channel.h"

namespace velnor {
namespace {

// How long a page may take to say its title before it counts as complete
// without it: a page whose scripts are stuck must not hold up its completion.
constexpr unsigned kTitleAnswerMs = 1000;

std::string Text(const char* s) { return s ? s : ""; }

// The history keeps every completed top-level page, as the desktop's own
// browser did. The store is written once the main loop is idle, off the path
// of the page that just completed.
void RecordVisit(const std::string& uri, const std::string& title) {
  const auto when = std::chrono::system_clock::now();
  Glib::signal_idle().connect_once([uri, title = OneLineText(title), when] {
    if (auto store = platform::HistoryStore::Default()) store->RecordVisit(uri, title, when);
  });
}

}  // namespace

// The engine's signals, turned into the control's events. Each handler may
// run arbitrary window code (including nested waits that close this very
// control), so the control is re-checked after every event it raises.
class BrowserControl::Engine {
 public:
  static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, BrowserControl* self) {
    WeakRef<BrowserControl> alive(self);
    const std::string uri = Text(webkit_web_view_get_uri(view));
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        self->requests_.Started();
        // The page that says why a load failed is no visit either.
        self->load_.Started(uri, self->stand_ins_.Started());
        self->address_.Started();
        self->title_deadline_.disconnect();
        self->asked_address_.clear();
        self->request_bar_.Dismiss();
        self->printing_.Close();
        self->EmitStatus("正在连接 " + platform::address::ShownHost(uri) + "...");
        break;
      case WEBKIT_LOAD_REDIRECTED: break;
      case WEBKIT_LOAD_COMMITTED:
        if (self->RefusedPortCommitted(uri)) break;
        self->load_.Committed();
        self->title_.Committed();
        self->last_location_ = uri;
        self->process_.Follow(uri);
        self->process_starter_.reset();
        self->dialogs_blocked_ = false;
        self->dialog_flood_ = {};
        self->FullScreenEnded();  // a new document shows nothing full screen
        if (!alive) return;
        if (self->zoom_rule_) webkit_web_view_set_zoom_level(view, self->zoom_rule_(uri));
        self->NewDocument();
        self->ShowAddress(self->address_.Committed(uri));
        if (!alive) return;
        self->EmitStatus("正在打开网页 " + uri + "...");
        if (alive) self->EmitCommandState();
        break;
      case WEBKIT_LOAD_FINISHED: {
        // A load replaced by a newer one also finishes; only the last one completes.
        const bool complete = !webkit_web_view_is_loading(view);
        if (complete) self->lost_load_.Over();
        ReportFailures([&] { self->OnDownloadComplete.emit(*self); });
        if (!alive || !complete) return;
        // A first load stopped before it committed leaves no page at all: no
        // title to tell, the tab keeps the address it was opened with.
        if (self->title_.Told() || uri.empty()) {
          self->Complete(uri);
          return;
        }
        // The engine can tell of a new view's first title only after the load
        // has finished. The page's own word on it has come already; without
        // it, the page is asked. Either way the title is known before the page
        // counts as complete, so nobody waiting for it moves to another tab first.
        if (const auto said = self->title_.SaidDuring(self->load_.Generation(), uri)) {
          self->ReportTitle(*said);
          if (alive) self->Complete(uri);
          return;
        }
        const int generation = self->load_.Finishing();
        // A page too busy to answer completes without its word, on the engine's.
        self->title_deadline_ = Glib::signal_timeout().connect(
            [alive, generation, uri] {
              if (BrowserControl* browser = alive.get())
                browser->FinishWithTitle(generation, uri, Text(webkit_web_view_get_title(browser->view_)));
              return false;
            },
            kTitleAnswerMs);
        self->RunPageFunction(page_scripts::kDocumentTitle, nullptr, [alive, generation, uri](GVariant* result) {
          BrowserControl* browser = alive.get();
          if (!browser) return;
          std::string title;
          if (result && g_variant_is_of_type(result, G_VARIANT_TYPE_STRING))
            title = g_variant_get_string(result, nullptr);
          browser->FinishWithTitle(generation, uri, title);
        });
        break;
      }
    }
  }

  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError* error,
                             BrowserControl* self) {
    self->load_.Failed();
    self->lost_load_.Over();  // the engine told of it: not lost (a download, say)
    // A load that was stopped, replaced or turned into a download is not an
    // error worth a page.
    const bool stopped =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    WeakRef<BrowserControl> alive(self);
    self->ShowAddress(self->address_.Failed(Text(failing_uri), stopped));
    if (!stopped && alive)
      self->ShowErrorPage(ProblemOf(error, Text(failing_uri)), Text(failing_uri),
                          error ? LocalizedNetworkMessage(error->message) : "");
    return TRUE;
  }

  static void FaceChanged(WebKitWebView*, GParamSpec*, BrowserControl* self) {
    ReportFailures([self] { self->OnFaceChange.emit(*self); });
  }

  static void TitleChanged(WebKitWebView* view, GParamSpec*, BrowserControl* self) {
    if (!self->load_.HasCommitted() && !self->document_) return;
    std::string title = Text(webkit_web_view_get_title(view));
    // An untitled page is known by its address, as the title bar shows it.
    if (title.empty()) {
      title = Text(webkit_web_view_get_uri(view));
    } else if (self->load_.VisitRecorded()) {
      // A title that comes after the page was recorded still goes to its
      // visit, even when the next page has started loading meanwhile.
      self->title_writer_.Update(self->last_location_, title);
    }
    self->ReportTitle(title);
  }

  static void ProgressChanged(WebKitWebView* view, GParamSpec*, BrowserControl* self) {
    if (!webkit_web_view_is_loading(view)) return;
    const int percent = static_cast<int>(webkit_web_view_get_estimated_load_progress(view) * 100.0);
    if (percent <= 0 || percent >= 100) return;
    self->EmitStatus("正在打开网页 " + Text(webkit_web_view_get_uri(view)) + "... (" + std::to_string(percent) + "%)");
  }

  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               BrowserControl* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const std::string uri = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    bool cancel = false;
    WeakRef<BrowserControl> alive(self);
    ReportFailures([&] { self->OnBeforeNavigate2.emit(*self, self->Application(), uri, cancel); });
    if (cancel || !alive) {
      if (alive) self->requests_.Started();  // refused: it never starts
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (self->OpenInNewTab(action, uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (self->OpenElsewhere(uri, webkit_navigation_action_is_user_gesture(action))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  // What the engine cannot show, or a server sends as an attachment, is saved
  // rather than silently dropped.
  static gboolean DecideResponse(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
    bool attachment = false;
    if (WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision)) {
      if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        char* disposition = nullptr;
        if (soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
          attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
          g_free(disposition);
        }
      }
    }
    if (!attachment && webkit_response_policy_decision_is_mime_type_supported(decision)) return FALSE;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }

  static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction* action, BrowserControl* self) {
    if (!self->allowances_.new_windows.Take()) return nullptr;
    WeakRef<BrowserControl> alive(self);
    BrowserControl* target = nullptr;
    bool cancel = false;
    ReportFailures([&] { self->OnNewWindow2.emit(*self, target, cancel); });
    // The handler may have closed the opener, or the control it gave back.
    if (!alive || cancel || !target) return nullptr;
    if (target->HasView()) {
      // A control that already shows something cannot become the opener's
      // relative; it gets the address instead, without the window relation.
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && *uri) target->Navigate(uri);
      return nullptr;
    }
    // The new window's page runs in the opener's process, whatever its site:
    // from now on that process is no other tab's.
    self->process_.HandTo(target->process_);
    target->MakeView(view);
    return GTK_WIDGET(target->view_);
  }

  static void Close(WebKitWebView*, BrowserControl* self) {
    // The page agreed to the close the user asked for; or it closes itself.
    if (self->ClosePending()) {
      ReportFailures([&] { self->close_.Answered(true); });
      return;
    }
    ReportFailures([&] { self->CloseRequested(); });
  }

  static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, BrowserControl* self) {
    WeakRef<BrowserControl> alive(self);
    self->requests_.Started();  // nothing waiting for this process starts now
    self->FullScreenEnded();
    if (!alive) return;
    self->load_.ProcessGone();
    self->ShowCrashPage(reason);
    if (alive) self->EmitStatus("");
    if (alive) ReportFailures([&] { self->OnDownloadComplete.emit(*self); });
  }

  static void BackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, BrowserControl* self) {
    // A step in the history within the page moves its address without a load.
    self->CheckForSameDocumentMove();
    self->EmitCommandState();
  }

  // A report of the page observer; every other message is left to others.
  static gboolean PageMessage(WebKitWebView*, WebKitUserMessage* report, BrowserControl* self) {
    if (g_strcmp0(webkit_user_message_get_name(report), page_channel::kPageReport) != 0) return FALSE;
    PageReport(webkit_user_message_get_parameters(report), self);
    return TRUE;
  }

  // Entries of the wrong type, or a report that is no dictionary, read as absent.
  static void PageReport(GVariant* message, BrowserControl* self) {
    const std::string kind = StringProperty(message, "kind").value_or("");
    WeakRef<BrowserControl> alive(self);
    if (kind == "over") {
      if (auto link = StringProperty(message, "link")) self->EmitStatus(*link);
      if (!alive || !BoolProperty(message, "top") || !self->document_) return;
      THTMLElement element;
      element.tagName = StringProperty(message, "tag").value_or("");
      element.href = StringProperty(message, "href");
      element.src = StringProperty(message, "src");
      RefPtr<TDocument> document = self->document_;
      document->DispatchMouseOver(std::move(element));
    } else if (kind == "title" && BoolProperty(message, "top")) {
      self->title_.PageSaid(StringProperty(message, "title").value_or(""), self->load_.Generation());
    } else if (kind == "leave-link") {
      self->EmitStatus("");
    } else if (kind == "link-click") {
      self->LinkFollowed(message);
    } else if (kind == "frame-complete" && !BoolProperty(message, "top")) {
      const std::string url = StringProperty(message, "url").value_or("");
      ReportFailures([&] { self->OnDocumentComplete.emit(*self, &self->frame_identity_, url); });
    }
  }
};

void BrowserControl::AttachView(GObject* made) {
  view_ = WEBKIT_WEB_VIEW(made);
  Shows(view_, this);
  view_ref_ = GObjectRef<WebKitWebView>::Adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(made)));
  GtkWidget* widget = GTK_WIDGET(view_);
  gtk_widget_set_hexpand(widget, TRUE);
  gtk_widget_set_vexpand(widget, TRUE);
  gtk_box_pack_start(GTK_BOX(gobj()), widget, TRUE, TRUE, 0);
  gtk_widget_show(widget);

  g_signal_connect(view_, "load-changed", G_CALLBACK(Engine::LoadChanged), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(Engine::PageMessage), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Engine::LoadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Engine::TitleChanged), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(Engine::ProgressChanged), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Engine::DecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(Engine::Create), this);
  g_signal_connect(view_, "close", G_CALLBACK(Engine::Close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Engine::WebProcessTerminated), this);
  for (const char* face : {"notify::favicon", "notify::is-playing-audio", "notify::is-muted", "notify::is-loading"})
    g_signal_connect(view_, face, G_CALLBACK(Engine::FaceChanged), this);
  ConnectPageRequests();
  WatchForLostLoads();
  WatchSameDocumentMoves();
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(Engine::BackForwardChanged),
                   this);
  ConnectInput();
  // A view taken over may be loading already: its tab shows that at once.
  if (webkit_web_view_is_loading(view_)) Engine::FaceChanged(view_, nullptr, this);
}

void BrowserControl::FinishWithTitle(int generation, const std::string& uri, const std::string& title) {
  // Only the first of the page's answer and the deadline, for this load.
  if (!load_.Finishing(generation)) return;
  WeakRef<BrowserControl> alive(this);
  if (!title_.Told()) {
    ReportTitle(title.empty() ? uri : title);
    if (!alive) return;
  }
  Complete(uri);
}

void BrowserControl::ReportTitle(const std::string& page_title) {
  if (const auto title = title_.ToTell(page_title)) ReportFailures([&] { OnTitleChange.emit(*this, *title); });
}

void BrowserControl::Complete(const std::string& uri) {
  title_deadline_.disconnect();
  WeakRef<BrowserControl> alive(this);
  if (load_.Completed()) RecordVisit(uri, Text(webkit_web_view_get_title(view_)));
  EmitStatus("完成");
  if (alive) ReportFailures([&] { OnDocumentComplete.emit(*this, Application(), uri); });
}

}  // namespace velnor
