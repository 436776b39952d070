// Closing a page as its user asks: the page's leave-page question first
// (the engine's try-close), and only the user's answer closes it. A page
// that cannot answer does not hold its tab.
#include <glibmm/main.h>

#include <utility>
#include <vector>

#include "webbrowser/browser_control.h"

namespace velnor {
namespace {

// How often a page that has not answered whether it may close is looked at.
// It counts as stuck once the engine finds its process unresponsive (its
// script busy), or after the longest wait a page answering in any case takes
// (a loaded machine is slow, not stuck: its typed work is not thrown away).
// A question it asks waits for the user as long as it takes.
constexpr unsigned kCloseLookMs = 3000;
constexpr int kCloseLooksAtMost = 10;

}  // namespace

void BrowserControl::AskToClose(std::function<void(bool agreed)> answer, std::function<void()> asking) {
  // Nothing shown, nothing typed: nothing to ask.
  if (!view_ || !HasShownAPage()) {
    answer(true);
    return;
  }
  // Asked already (the tab, then the window): one question, one answer for all.
  const bool asked = ClosePending();
  close_answers_.push_back(std::move(answer));
  close_asking_.push_back(std::move(asking));
  if (asked) return;
  close_deadline_ = Glib::signal_timeout().connect(
      [this, looks = 0]() mutable {
        // A question on its way to the user or before them waits for them.
        if (request_bar_.Asking()) return true;
        if (webkit_web_view_get_is_web_process_responsive(view_) && ++looks < kCloseLooksAtMost) return true;
        CloseAnswered(true);
        return false;
      },
      kCloseLookMs);
  webkit_web_view_try_close(view_);
}

void BrowserControl::LeaveQuestionShown() {
  WeakRef<BrowserControl> alive(this);
  for (const auto& asking : std::vector<std::function<void()>>(close_asking_)) {
    if (!alive) return;
    if (asking) asking();
  }
}

void BrowserControl::CloseAnswered(bool agreed) {
  close_deadline_.disconnect();
  close_asking_.clear();
  // An answer may close this control: nothing of it is used after.
  for (const auto& answer : std::exchange(close_answers_, {}))
    if (answer) answer(agreed);
}

}  // namespace velnor
