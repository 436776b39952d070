// The browser control's side of a page held up: whether its web process
// answers, the bar that says so, and ending that process.
#include <glibmm/main.h>

#include <utility>

#include "platform/base/guard.h"
#include "webbrowser/browser_control.h"

namespace velnor {
namespace {

// How long the engine waits for a page to answer before it finds it stuck.
constexpr unsigned kAnswerWaitMs = 3000;

// What a page asked for an answer runs: nothing, it only has to run.
constexpr const char* kAnswer = "return 1;";

}  // namespace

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
  // The engine finds a page stuck by a press only when the press starts it:
  // a page stuck already never gets a press that comes after a pointer move
  // (the engine holds it back behind the move the page never answered; keys
  // do reach it). So a press asks the page itself, and so does the release
  // that ends it: a click's script runs only then, and the question asked at
  // the press may have been answered before it.
  const auto pressed = +[](GtkWidget*, GdkEvent*, BrowserControl* self) -> gboolean {
    self->AskPageForAnAnswer();
    return FALSE;
  };
  g_signal_connect(view_, "button-press-event", G_CALLBACK(pressed), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(pressed), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, BrowserControl* self) {
                     ReportFailures([&] { self->OnHoldChange.emit(*self); });
                   }),
                   this);
}

bool BrowserControl::Answering() const {
  return !view_ || (webkit_web_view_get_is_web_process_responsive(view_) && !press_unanswered_);
}

void BrowserControl::AskPageForAnAnswer() {
  // Each question supersedes the one before: only the last one's answer
  // counts, so a page that answered the press but not the release is stuck.
  // Two open at most: presses on a stuck page do not pile up.
  if (questions_open_ >= 2) return;
  ++questions_open_;
  const unsigned question = ++answer_asked_;
  WeakRef<BrowserControl> alive(this);
  answer_deadline_.disconnect();
  answer_deadline_ = Glib::signal_timeout().connect(
      [alive] {
        if (BrowserControl* self = alive.get()) {
          self->press_unanswered_ = true;
          ReportFailures([&] { self->OnHoldChange.emit(*self); });
        }
        return false;
      },
      kAnswerWaitMs);
  // The answer comes once the page's script returns, or the process went.
  RunPageFunction(kAnswer, nullptr, [alive, question](GVariant*) {
    BrowserControl* self = alive.get();
    if (!self) return;
    --self->questions_open_;
    if (self->answer_asked_ != question) return;
    self->answer_deadline_.disconnect();
    if (std::exchange(self->press_unanswered_, false)) ReportFailures([&] { self->OnHoldChange.emit(*self); });
  });
}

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
