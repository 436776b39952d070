// The browser control's side of the loads, history steps and stops it asks
// of the engine: loads the engine dropped without a word, moves within the
// page, and the pages it loads in place of one that failed or crashed.
#include <glibmm/main.h>

#include <string>
#include <utility>

#include "platform/base/guard.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/page_text.h"

namespace velnor {
namespace {

std::string ViewAddress(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace

bool BrowserControl::RefusedPortCommitted(const std::string& committed_uri) {
  if (committed_uri != "about:blank" || !UsesRefusedPort(load_.StartedUri())) return false;
  const std::string refused = load_.StartedUri();
  load_.Failed();
  lost_load_.Over();
  WeakRef<BrowserControl> alive(this);
  ShowAddress(address_.Failed(refused, false));
  if (alive) ShowErrorPage(LoadProblem::kRefusedPort, refused, "");
  return true;
}

void BrowserControl::LinkFollowed(GVariant* report) {
  const std::string url = StringProperty(report, "url").value_or("");
  if (!UsesRefusedPort(url)) return;  // the engine follows it
  const std::string target = StringProperty(report, "target").value_or("");
  if (BoolProperty(report, "new-tab")) {
    if (allowances_.new_windows.Take())
      ReportFailures([&] { OnOpenInNewTab.emit(*this, url, BoolProperty(report, "front")); });
    return;
  }
  // A frame's own link stays in the frame, where the engine drops it.
  const bool top = BoolProperty(report, "top");
  const bool whole_tab = target == "_top" || (top && (target.empty() || target == "_self" || target == "_parent"));
  if (!whole_tab) return;
  WeakRef<BrowserControl> alive(this);
  ShowAddress(address_.Failed(url, false));
  if (alive) ShowErrorPage(LoadProblem::kRefusedPort, url, "");
}

void BrowserControl::ShowErrorPage(LoadProblem problem, const std::string& uri, const std::string& detail) {
  if (!view_) return;
  const std::string html = stand_ins_.ErrorPage(problem, uri, detail);
  AskEngine([&] { webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), nullptr); });
}

void BrowserControl::GoBack() {
  WebKitWebView* view = View();
  requests_.Issue([this, view] { AskEngine([view] { webkit_web_view_go_back(view); }); },
                  webkit_web_view_can_go_back(view));
}

void BrowserControl::GoForward() {
  WebKitWebView* view = View();
  requests_.Issue([this, view] { AskEngine([view] { webkit_web_view_go_forward(view); }); },
                  webkit_web_view_can_go_forward(view));
}

void BrowserControl::Stop() {
  WebKitWebView* view = View();
  lost_load_.Over();
  requests_.Issue([view] { webkit_web_view_stop_loading(view); }, false);
}

void BrowserControl::Refresh() { Refresh2(REFRESH_NORMAL); }

void BrowserControl::Refresh2(int level) {
  WebKitWebView* view = View();
  // After its web process went away the view forgets its address; load it again.
  const char* current = webkit_web_view_get_uri(view);
  if ((!current || !*current) && !last_location_.empty()) {
    requests_.Issue([this, uri = last_location_] { LoadUri(uri); }, true);
    return;
  }
  // The page saying a port is refused stands in for a load the engine
  // never made: loading it again is asking for the address anew.
  if (load_.HasFailed() && current && UsesRefusedPort(current)) {
    requests_.Issue([this, uri = std::string(current)] { LoadUri(uri); }, true);
    return;
  }
  if (level == REFRESH_COMPLETELY) {
    requests_.Issue([this, view] { AskEngine([view] { webkit_web_view_reload_bypass_cache(view); }); }, true);
  } else {
    requests_.Issue([this, view] { AskEngine([view] { webkit_web_view_reload(view); }); }, true);
  }
}

void BrowserControl::LoadUri(const std::string& uri) {
  lost_load_.Asked(uri);
  AskEngine([&] { webkit_web_view_load_uri(view_, uri.c_str()); });
}

void BrowserControl::WatchForLostLoads() {
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, BrowserControl* self) {
                     if (webkit_web_view_is_loading(view) || !self->lost_load_.Watching()) return;
                     // Looked at once the engine is done with the change: a
                     // crash it tells of comes with the same change.
                     self->lost_load_.LookSoon([self] { self->RecoverLostLoad(); });
                   }),
                   this);
}

void BrowserControl::AskEngine(const std::function<void()>& call) {
  // A move within the page not looked at yet is looked at now: once asked,
  // the engine gives the requested page's address as the view's, and that
  // address is no move of the page.
  if (same_document_check_.connected()) {
    same_document_check_.disconnect();
    WeakRef<BrowserControl> alive(this);
    LookForSameDocumentMove();
    if (!alive) return;
  }
  const std::string before = ViewAddress(view_);
  ++asking_engine_;
  call();
  --asking_engine_;
  // Until its load starts, the view goes by the asked page's address.
  if (std::string now = ViewAddress(view_); now != before) asked_address_ = std::move(now);
}

void BrowserControl::WatchSameDocumentMoves() {
  g_signal_connect(view_, "notify::uri", G_CALLBACK(+[](WebKitWebView*, GParamSpec*, BrowserControl* self) {
                     // The browser's own request names its page at once; that
                     // page shows once it commits.
                     if (self->asking_engine_ == 0) self->CheckForSameDocumentMove();
                   }),
                   this);
}

void BrowserControl::CheckForSameDocumentMove() {
  // Looked at once the engine is through with the change: a load the page
  // starts has said so by then, and its address too shows only once it
  // commits.
  same_document_check_.disconnect();
  same_document_check_ = Glib::signal_idle().connect([this] {
    LookForSameDocumentMove();
    return false;
  });
}

void BrowserControl::LookForSameDocumentMove() {
  const char* shown = webkit_web_view_get_uri(view_);
  if (!load_.HasCommitted() || !shown || !*shown || last_location_ == shown) return;
  const std::string uri = shown;
  // The address of a page asked for but not started yet is no move, unless
  // the history has stepped to it within the page.
  if (uri == asked_address_) {
    WebKitBackForwardListItem* current =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
    const char* stepped_to = current ? webkit_back_forward_list_item_get_uri(current) : nullptr;
    if (!stepped_to || uri != stepped_to) return;
  }
  last_location_ = uri;
  WeakRef<BrowserControl> alive(this);
  ShowAddress(address_.SameDocument(uri));
  // A page without a title is known by its address.
  const char* title = alive ? webkit_web_view_get_title(view_) : nullptr;
  if (alive && (!title || !*title)) ReportTitle(uri);
}

void BrowserControl::RecoverLostLoad() {
  const char* shown = webkit_web_view_get_uri(view_);
  if (webkit_web_view_is_loading(view_) || (shown && *shown) || !lost_load_.Watching() || stand_ins_.CrashPageComing())
    return;
  const std::string uri = lost_load_.Take();
  // A request after the dropped load goes now, in its place.
  const bool newer = requests_.HasNext();
  requests_.Started();
  if (newer) return;
  if (lost_load_.Retried()) {
    last_location_ = uri;
    ShowCrashPage(WEBKIT_WEB_PROCESS_CRASHED);
    return;
  }
  requests_.Issue([this, uri] { LoadUri(uri); }, true);
}

void BrowserControl::ShowCrashPage(WebKitWebProcessTerminationReason reason) {
  if (!view_) return;
  // The page keeps its address: the crash page is loaded in its place.
  const std::string uri = LocationURL();
  const std::string html = stand_ins_.CrashPage(uri, reason, g_get_monotonic_time(), get_mapped());
  AskEngine(
      [&] { webkit_web_view_load_alternate_html(view_, html.c_str(), uri.empty() ? nullptr : uri.c_str(), nullptr); });
}

}  // namespace velnor
