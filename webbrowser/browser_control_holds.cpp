// The browser control's side of a page held up: whether its web process
// answers, the bar that says so, and ending that process.
#include "platform/base/guard.h"
#include "webbrowser/browser_control.h"

namespace velnor {

void BrowserControl::ConnectHoldBar() {
  request_bar_.OnDialogChange().connect([this] { ReportFailures([&] { OnHoldChange.emit(*this); }); });
  hold_bar_.OnEnd().connect([this] { EndWebProcess(); });
  hold_bar_.OnWait().connect([this] {
    hold_waiting_.Wait(hold_);
    hold_ = {};
    holder_.reset();
    hold_bar_.Show(HoldKind::kNone, "");
  });
  hold_bar_.OnGoToHolder().connect([this] {
    if (BrowserControl* holder = holder_.get()) ReportFailures([&] { OnGoToHolder.emit(*this, *holder); });
  });
}

void BrowserControl::WatchHolds() {
  // The engine turns the property off after its own wait for an answer
  // (a few seconds), and on again when the page answers.
  const auto changed =
      +[](GObject*, GParamSpec*, BrowserControl* self) { ReportFailures([&] { self->OnHoldChange.emit(*self); }); };
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(changed), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, BrowserControl* self) {
                     ReportFailures([&] { self->OnHoldChange.emit(*self); });
                   }),
                   this);
}

bool BrowserControl::Answering() const { return !view_ || webkit_web_view_get_is_web_process_responsive(view_); }

void BrowserControl::ShowHold(const PageHold<BrowserControl>& hold, const std::string& holder_title) {
  hold_ = hold_waiting_.Shown(hold);
  holder_ = hold_.holder;
  hold_bar_.Show(hold_.kind, holder_title);
}

void BrowserControl::EndWebProcess() {
  if (!view_) return;
  WeakRef<BrowserControl> alive(this);
  // Every page of the process is told (web-process-terminated) and shows the crash page.
  webkit_web_view_terminate_web_process(view_);
  if (alive) ReportFailures([&] { OnHoldChange.emit(*this); });
}

}  // namespace velnor
