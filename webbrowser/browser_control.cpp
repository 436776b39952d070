#include "webbrowser/browser_control.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <utility>

#include "platform/address/web_address.h"
#include "platform/base/guard.h"
#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "webbrowser/page_scripts.h"
#include "webbrowser/page_text.h"
#include "webbrowser/web_context.h"
#include "webbrowser/windows/browser_windows.h"
#include "webprocess/page_channel.h"

namespace velnor {
namespace {

// A title that arrives after its page went in the history goes to its
// visit; the writer spaces the writes.
void UpdateVisitTitle(const std::string& uri, const std::string& title) {
  if (auto store = platform::HistoryStore::Default()) store->UpdateTitle(uri, OneLineText(title));
}

}  // namespace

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
  close_.Forget();
  request_bar_.Dismiss();
  printing_.Close();
  title_deadline_.disconnect();
  same_document_check_.disconnect();
  if (document_) document_->Detach();
  ReleaseView();
}

void BrowserControl::ReleaseView() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  Shows(view_, nullptr);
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
  view_ = nullptr;
  view_ref_.reset();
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

void BrowserControl::ChooseProcess(BrowserControl* host, const std::string& uri) {
  if (view_) return;
  if (host && host != this) process_.Join(host->process_);
  process_.Serve(uri);
  if (host && host != this) {
    MakeView(host->View());
  } else {
    MakeUnrelatedView(UriToLoad(uri));
  }
}

Gtk::Window* BrowserControl::TopWindow() { return dynamic_cast<Gtk::Window*>(get_toplevel()); }

WebKitWebsiteDataManager* BrowserControl::SiteData() {
  return webkit_web_context_get_website_data_manager(SharedWebContext());
}

void BrowserControl::DownloadStarted(WebKitDownload* download) {
  ReportFailures([&] { OnDownloadStarted.emit(*this, download); });
}

void BrowserControl::AskToClose(std::function<void(bool agreed)> answer, std::function<void()> asking) {
  // Nothing shown, nothing typed: nothing to ask.
  if (!view_ || !HasShownAPage()) {
    answer(true);
    return;
  }
  close_.Ask(
      view_, [this] { return request_bar_.Asking(); }, std::move(answer), std::move(asking));
}

void BrowserControl::ShowAddress(bool changed) {
  if (changed) ReportFailures([&] { OnAddressChange.emit(*this, address_.Shown()); });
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
  const bool forward = webkit_web_view_can_go_forward(view_);
  const bool back = webkit_web_view_can_go_back(view_);
  WeakRef<BrowserControl> alive(this);
  ReportFailures([&] { OnCommandStateChange.emit(*this, CSC_NAVIGATEFORWARD, forward); });
  if (alive) ReportFailures([&] { OnCommandStateChange.emit(*this, CSC_NAVIGATEBACK, back); });
}

std::string BrowserControl::LocationURL() const {
  if (view_ && !load_.UserStayed()) {
    if (const char* uri = webkit_web_view_get_uri(view_); uri && *uri) return uri;
  }
  return last_location_;
}

bool BrowserControl::Busy() const { return view_ && load_.Busy(webkit_web_view_is_loading(view_)); }

int BrowserControl::ReadyState() const {
  return view_ ? load_.ReadyState(webkit_web_view_is_loading(view_)) : READYSTATE_COMPLETE;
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
  allowances_.downloads.Renew();
  ShowAddress(address_.Requested(uri));
  // A view that has shown only blank pages serves the site it now opens.
  process_.Serve(uri);
  lost_load_.Requested();
  if (loading_already) lost_load_.Asked(uri);
  if (alive && !loading_already) requests_.Issue([this, uri] { LoadUri(uri); }, true);
}

std::string BrowserControl::HomeAddress() {
  std::string home;
  // An unreadable setting is no reason not to go home: the blank page it is.
  DiscardFailures([&] { home = browser_settings::ReadStartPage(); });
  // The setting is outside input: a script is no page to go home to.
  if (platform::address::KindOfScheme(platform::address::TypedSchemeOf(home)) == platform::address::SchemeKind::kScript)
    return "about:blank";
  return home.empty() ? "about:blank" : home;
}

void BrowserControl::GoHome() { Navigate(HomeAddress()); }

HRESULT BrowserControl::ExecBrowserCommand(unsigned id) {
  if (!windows_) windows_ = std::make_unique<BrowserWindows>(*this);
  switch (id) {
    case kBrowserCommandFind: windows_->ShowFind(); return S_OK;
    case kBrowserCommandViewSource: windows_->ShowSource(); return S_OK;
    case kBrowserCommandOptions: windows_->ShowOptions(); return S_OK;
    default: return E_NOTIMPL;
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
