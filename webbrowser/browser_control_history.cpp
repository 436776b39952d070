// The browser control's page history apart from its view: taken from the
// engine for the kept session and the closed tabs, and brought back into a
// new view, only once the tab is shown; and a page that gives its view back
// while its tab sleeps.
#include <utility>

#include "platform/base/gobject_ref.h"
#include "platform/profile/page_history.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/page_scripts.h"

namespace velnor {

std::string BrowserControl::HistoryState() const {
  if (kept_page_) return kept_page_->history;
  if (!view_) return {};
  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view_);
  if (!state) return {};
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  webkit_web_view_session_state_unref(state);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string history = data ? std::string(data, size) : std::string();
  g_bytes_unref(bytes);
  return history;
}

void BrowserControl::KeepForLater(const std::string& address, std::string history) {
  if (view_) return;
  kept_page_ = KeptPage{UriToLoad(address), std::move(history)};
  // Until it loads, the tab is known by the address it will open.
  last_location_ = kept_page_->address;
  ShowAddress(address_.Requested(kept_page_->address));
}

void BrowserControl::LoadKept(BrowserControl* process_host) {
  if (!kept_page_) return;
  const KeptPage kept = std::move(*kept_page_);
  kept_page_.reset();
  WeakRef<BrowserControl> alive(this);
  ChooseProcess(process_host, kept.address);
  if (!alive) return;
  // A view that loads the first page already (the one started with the
  // browser) keeps that load; only a view of its own can take a history.
  if (adopted_uri_.empty() && !kept.history.empty() && RestoreHistory(kept.history)) return;
  Navigate(kept.address);
}

bool BrowserControl::RestoreHistory(const std::string& history) {
  if (!view_ || !IsReopenableHistory(history)) return false;
  GBytes* bytes = g_bytes_new(history.data(), history.size());
  WebKitWebViewSessionState* state = webkit_web_view_session_state_new(bytes);
  g_bytes_unref(bytes);
  if (!state) return false;
  webkit_web_view_restore_session_state(view_, state);
  webkit_web_view_session_state_unref(state);
  auto current = GObjectRef<WebKitBackForwardListItem>::Share(
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_)));
  if (!current) return false;
  const char* item_uri = webkit_back_forward_list_item_get_uri(current.get());
  const std::string uri = item_uri ? item_uri : "";
  WeakRef<BrowserControl> alive(this);
  ShowAddress(address_.Requested(uri));
  if (!alive) return true;
  process_.Serve(uri);
  lost_load_.Requested();
  // Going to the entry brings back its scroll position and form state too.
  requests_.Issue(
      [this, current, uri] {
        lost_load_.Asked(uri);
        AskEngine([&] { webkit_web_view_go_to_back_forward_list_item(view_, current.get()); });
      },
      true);
  return true;
}

bool BrowserControl::MaySleep() const {
  if (!view_ || kept_page_ || !HasShownAPage() || ShowsCrashPage() || LoadUnderWay()) return false;
  if (webkit_web_view_is_playing_audio(view_)) return false;
  for (WebKitMediaCaptureState state :
       {webkit_web_view_get_camera_capture_state(view_), webkit_web_view_get_microphone_capture_state(view_),
        webkit_web_view_get_display_capture_state(view_)})
    if (state != WEBKIT_MEDIA_CAPTURE_STATE_NONE) return false;
  return !full_screen_ && !close_.Pending() && !request_bar_.Asking() && !printing_.Dialog();
}

void BrowserControl::AskHoldsTypedText(std::function<void(bool holds)> answer) {
  RunPageFunction(page_scripts::kHoldsTypedText, nullptr, [answer = std::move(answer)](GVariant* result) {
    // A page that cannot say may hold something: it stays awake.
    answer(!result || !g_variant_is_of_type(result, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(result));
  });
}

bool BrowserControl::Sleep() {
  if (!MaySleep()) return false;
  KeptPage kept{LocationURL(), HistoryState()};
  if (kept.address.empty()) return false;
  title_deadline_.disconnect();
  same_document_check_.disconnect();
  if (document_) document_->Detach();
  document_.reset();
  ReleaseView();
  // The web process is no longer this control's: a site's next tab does not
  // count it, and it ends once no other page uses it.
  process_ = PageProcess{};
  process_starter_.reset();
  adopted_uri_.clear();
  kept_page_ = std::move(kept);
  last_location_ = kept_page_->address;
  return true;
}

}  // namespace velnor
