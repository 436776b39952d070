#include "webbrowser/browser_control.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <utility>

#include "platform/address/web_address.h"
#include "platform/registry/browser_settings.h"
#include "platform/base/guard.h"
#include "platform/profile/history_store.h"
#include "webbrowser/browser_windows.h"
#include "webbrowser/downloads.h"
#include "webbrowser/network_message.h"
#include "webbrowser/page_scripts.h"
#include "webbrowser/page_text.h"
#include "webbrowser/process_sharing.h"
#include "webbrowser/web_context.h"
#include "webprocess/page_channel.h"

namespace velnor {
namespace {

constexpr const char* kBrowserKey = "velnor-browser";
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

// A title that arrives later goes to its visit; the writer spaces the writes.
void UpdateVisitTitle(const std::string& uri, const std::string& title) {
  if (auto store = platform::HistoryStore::Default()) store->UpdateTitle(uri, OneLineText(title));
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
        ++self->load_generation_;
        self->stayed_ = false;
        self->started_uri_ = uri;
        self->address_.Started();
        self->title_deadline_.disconnect();
        self->finishing_ = false;
        self->committed_ = false;
        self->asked_address_.clear();
        // The page that says why a load failed is no visit either.
        self->load_failed_ = std::exchange(self->error_page_next_, false);
        self->request_bar_.Dismiss();
        self->printing_.Close();
        self->crash_page_shown_ = std::exchange(self->crash_page_next_, false);
        if (!self->crash_page_shown_) self->crash_recovery_.Moved();
        self->EmitStatus("正在连接 " + platform::address::ShownHost(uri) + "...");
        break;
      case WEBKIT_LOAD_REDIRECTED:
        break;
      case WEBKIT_LOAD_COMMITTED:
        if (self->RefusedPortCommitted(uri)) break;
        self->committed_ = true;
        self->title_reported_ = false;
        self->reported_title_.clear();
        self->visit_recorded_ = false;
        self->last_location_ = uri;
        self->FollowProcess(uri);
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
        if (complete) self->lost_load_.uri.clear();
        ReportFailures([&] { self->OnDownloadComplete.emit(*self); });
        if (!alive || !complete) return;
        // A first load stopped before it committed leaves no page at all: no
        // title to tell, the tab keeps the address it was opened with.
        if (self->title_reported_ || uri.empty()) {
          self->Complete(uri);
          return;
        }
        // The engine can tell of a new view's first title only after the load
        // has finished. The page's own word on it has come already; without
        // it, the page is asked. Either way the title is known before the page
        // counts as complete, so nobody waiting for it moves to another tab first.
        if (self->page_title_generation_ == self->load_generation_) {
          self->ReportTitle(self->page_title_.empty() ? uri : self->page_title_);
          if (alive) self->Complete(uri);
          return;
        }
        self->finishing_ = true;
        const int generation = self->load_generation_;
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
    self->load_failed_ = true;
    self->lost_load_.uri.clear();  // the engine told of it: not lost (a download, say)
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

  static void TitleChanged(WebKitWebView* view, GParamSpec*, BrowserControl* self) {
    if (!self->committed_ && !self->document_) return;
    std::string title = Text(webkit_web_view_get_title(view));
    // An untitled page is known by its address, as the title bar shows it.
    if (title.empty()) {
      title = Text(webkit_web_view_get_uri(view));
    } else if (self->visit_recorded_) {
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
    if (!self->TakeWindowAllowance()) return nullptr;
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
    self->process_->offered = false;
    target->process_ = self->process_;
    target->MakeView(view);
    return GTK_WIDGET(target->view_);
  }

  static void Close(WebKitWebView*, BrowserControl* self) {
    // The page agreed to the close the user asked for; or it closes itself.
    if (self->ClosePending()) {
      ReportFailures([&] { self->CloseAnswered(true); });
      return;
    }
    ReportFailures([&] { self->CloseRequested(); });
  }

  static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, BrowserControl* self) {
    WeakRef<BrowserControl> alive(self);
    self->requests_.Started();  // nothing waiting for this process starts now
    self->FullScreenEnded();
    if (!alive) return;
    ++self->load_generation_;
    self->finishing_ = false;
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
      self->page_title_ = StringProperty(message, "title").value_or("");
      self->page_title_generation_ = self->load_generation_;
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

BrowserControl::BrowserControl() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), title_writer_(UpdateVisitTitle) {
  set_hexpand(true);
  set_vexpand(true);
  pack_start(request_bar_, Gtk::PACK_SHRINK);
  // A load the engine never started is over too: the stop button, enabled
  // when it was asked for, goes off again.
  requests_.OnGivenUp([this] {
    if (!Busy()) ReportFailures([&] { OnDownloadComplete.emit(*this); });
  });
}

BrowserControl::~BrowserControl() {
  // A question of the page's is answered "no" while its view is still here.
  close_answers_.clear();
  close_deadline_.disconnect();
  request_bar_.Dismiss();
  printing_.Close();
  title_deadline_.disconnect();
  lost_load_.check.disconnect();
  same_document_check_.disconnect();
  if (document_) document_->Detach();
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_object_set_data(G_OBJECT(view_), kBrowserKey, nullptr);
  // A tab may be closed from inside one of its view's own signals (a page
  // closing itself, a nested wait in a new-window request). The engine is
  // still on the stack then, so the view leaves the tab now and is destroyed
  // once the main loop is back in control.
  GtkWidget* widget = GTK_WIDGET(view_);
  GtkWidget* self = GTK_WIDGET(gobj());
  if (self && gtk_widget_get_parent(widget) == self) gtk_container_remove(GTK_CONTAINER(self), widget);
  g_idle_add(
      [](gpointer data) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(data));
        g_object_unref(data);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget));
  view_ref_.reset();
}

BrowserControl* BrowserControl::FromView(WebKitWebView* view) {
  return static_cast<BrowserControl*>(g_object_get_data(G_OBJECT(view), kBrowserKey));
}

WebKitWebView* BrowserControl::View() {
  if (!view_) MakeUnrelatedView("");
  return view_;
}

void BrowserControl::MakeUnrelatedView(const std::string& uri) {
  // The view that started the first web process, when it loads this very page.
  if (GObjectRef<WebKitWebView> first = AdoptFirstView(uri)) {
    AttachView(G_OBJECT(first.get()));
    adopted_uri_ = uri;
    // Its load counts as this control's first request: any other waits for it to start.
    requests_.Issue([] {}, true);
    return;
  }
  // The web process started early for the first page, while there is one.
  // The view that started it stays until this view's first page commits:
  // without it the engine may start yet another process for that page.
  process_starter_ = TakeFirstWebProcess();
  MakeView(process_starter_.get());
}

void BrowserControl::MakeView(WebKitWebView* related) { AttachView(NewPageView(related)); }

void BrowserControl::AttachView(GObject* made) {
  view_ = WEBKIT_WEB_VIEW(made);
  g_object_set_data(made, kBrowserKey, this);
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
  ConnectPageRequests();
  WatchForLostLoads();
  WatchSameDocumentMoves();
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                   G_CALLBACK(Engine::BackForwardChanged), this);
  ConnectInput();
}

bool BrowserControl::TakeDownloadAllowance() {
  if (downloads_since_gesture_ > 0) return false;
  ++downloads_since_gesture_;
  return true;
}

void BrowserControl::ShowAddress(bool changed) {
  if (changed) ReportFailures([&] { OnAddressChange.emit(*this, address_.Shown()); });
}

void BrowserControl::FinishWithTitle(int generation, const std::string& uri, const std::string& title) {
  // Only the first of the page's answer and the deadline, for this load.
  if (!finishing_ || load_generation_ != generation) return;
  WeakRef<BrowserControl> alive(this);
  if (!title_reported_) {
    ReportTitle(title.empty() ? uri : title);
    if (!alive) return;
  }
  Complete(uri);
}

void BrowserControl::ReportTitle(const std::string& page_title) {
  const std::string title = OneLineText(page_title);
  // The engine may tell of a title the page already gave; once is enough.
  if (title_reported_ && title == reported_title_) return;
  title_reported_ = true;
  reported_title_ = title;
  ReportFailures([&] { OnTitleChange.emit(*this, title); });
}

void BrowserControl::Complete(const std::string& uri) {
  finishing_ = false;
  title_deadline_.disconnect();
  WeakRef<BrowserControl> alive(this);
  if (!load_failed_ && !visit_recorded_) {
    RecordVisit(uri, Text(webkit_web_view_get_title(view_)));
    visit_recorded_ = true;
  }
  EmitStatus("完成");
  if (alive) ReportFailures([&] { OnDocumentComplete.emit(*this, Application(), uri); });
}

void BrowserControl::NewDocument() {
  if (document_) document_->Detach();
  document_ = MakeRef<TDocument>(*this);
}

void BrowserControl::EmitStatus(const std::string& text) {
  ReportFailures([&] { OnStatusTextChange.emit(*this, text); });
}

void BrowserControl::EmitCommandState() {
  if (!view_) return;
  can_go_forward_ = webkit_web_view_can_go_forward(view_);
  can_go_back_ = webkit_web_view_can_go_back(view_);
  WeakRef<BrowserControl> alive(this);
  const bool back = can_go_back_;
  ReportFailures([&] { OnCommandStateChange.emit(*this, CSC_NAVIGATEFORWARD, can_go_forward_); });
  if (alive) ReportFailures([&] { OnCommandStateChange.emit(*this, CSC_NAVIGATEBACK, back); });
}

std::string BrowserControl::LocationURL() const {
  if (view_ && !stayed_) {
    if (const char* uri = webkit_web_view_get_uri(view_); uri && *uri) return uri;
  }
  return last_location_;
}

bool BrowserControl::Busy() const {
  return view_ && (finishing_ || (webkit_web_view_is_loading(view_) && !stayed_));
}

int BrowserControl::ReadyState() const {
  if (!Busy()) return READYSTATE_COMPLETE;
  return committed_ ? READYSTATE_INTERACTIVE : READYSTATE_LOADING;
}

std::string BrowserControl::UriToLoad(const std::string& url) {
  if (!url.empty() && url.front() == '/') {
    if (GCharPtr file(g_filename_to_uri(url.c_str(), nullptr, nullptr)); file) return file.get();
  }
  return url;
}

void BrowserControl::Navigate(const std::string& url) {
  const std::string uri = UriToLoad(url);
  if (!view_) MakeUnrelatedView(uri);
  // A view taken over loads its page already; only the first request may be it.
  const bool loading_already = std::exchange(adopted_uri_, {}) == uri && !uri.empty();
  // The user asked for it: another program's address goes to that program.
  if (IsOtherProgramsAddress(uri)) {
    OpenElsewhereNow(uri);
    return;
  }
  WeakRef<BrowserControl> alive(this);
  // An address the user asked for may be a download: that is the user's gesture.
  downloads_since_gesture_ = 0;
  ShowAddress(address_.Requested(uri));
  // A view that has shown only blank pages serves the site it now opens.
  if (const auto site = SiteOf(uri); site && process_->site.empty()) process_->site = *site;
  lost_load_.retried = false;
  if (loading_already) lost_load_.uri = uri;
  if (alive && !loading_already) requests_.Issue([this, uri] { LoadUri(uri); }, true);
}

std::string BrowserControl::HomeAddress() {
  std::string home;
  // An unreadable setting is no reason not to go home: the blank page it is.
  DiscardFailures([&] { home = browser_settings::ReadStartPage(); });
  return home.empty() ? "about:blank" : home;
}

void BrowserControl::GoHome() { Navigate(HomeAddress()); }

HRESULT BrowserControl::ExecBrowserCommand(unsigned id) {
  if (!windows_) windows_ = std::make_unique<BrowserWindows>(*this);
  switch (id) {
    case kBrowserCommandFind:
      windows_->ShowFind();
      return S_OK;
    case kBrowserCommandViewSource:
      windows_->ShowSource();
      return S_OK;
    case kBrowserCommandOptions:
      windows_->ShowOptions();
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

namespace {

// The message that runs `body` in the page (see page_channel.h); takes over
// a floating `arguments`.
WebKitUserMessage* RunFunctionMessage(const char* body, GVariant* arguments) {
  if (!arguments) arguments = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
  return webkit_user_message_new(page_channel::kRunFunction, g_variant_new("(s@a{sv})", body, arguments));
}

}  // namespace

void BrowserControl::RunPageFunction(const char* body, GVariant* arguments) { RunPageFunction(body, arguments, {}); }

void BrowserControl::RunPageFunction(const char* body, GVariant* arguments, PageResult done) {
  if (!view_) {
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    if (done) done(nullptr);
    return;
  }
  // The callback owns `done` until the page answers.
  auto pending = std::make_unique<PageResult>(std::move(done));
  webkit_web_view_send_message_to_page(
      view_, RunFunctionMessage(body, arguments), nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PageResult> callback(static_cast<PageResult*>(data));
        GErrorOut error;
        auto reply = GObjectRef<WebKitUserMessage>::Adopt(
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
        GVariant* value = nullptr;
        if (reply && g_strcmp0(webkit_user_message_get_name(reply.get()), page_channel::kFunctionResult) == 0) {
          GVariant* parameters = webkit_user_message_get_parameters(reply.get());
          if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(mv)")))
            g_variant_get(parameters, "(mv)", &value);
        }
        GVariantPtr owned(value);
        if (*callback) (*callback)(value);
      },
      pending.release());
}

void BrowserControl::FocusPage() {
  if (!view_) return;
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  RunPageFunction(page_scripts::kFocusWindow, nullptr);
}

}  // namespace velnor
