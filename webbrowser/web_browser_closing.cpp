// Closing a page as its user asks: the page's leave-page question first
// (the engine's try-close), and only the user's answer closes it. A page
// that cannot answer does not hold its tab.
#include <glibmm/main.h>

#include <utility>
#include <vector>

#include "webbrowser/web_browser.h"

namespace velnor {
namespace {

// How long a page may take to answer whether it may close before it counts
// as stuck (its script busy, its process gone); a question it asks waits
// for the user as long as it takes.
constexpr unsigned kCloseAnswerMs = 3000;

}  // namespace

void TWebBrowser::AskToClose(std::function<void(bool agreed)> answer, std::function<void()> asking) {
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
      [this] {
        // A question on its way to the user or before them waits for them.
        if (request_bar_.Asking()) return true;
        CloseAnswered(true);
        return false;
      },
      kCloseAnswerMs);
  webkit_web_view_try_close(view_);
}

void TWebBrowser::LeaveQuestionShown() {
  WeakRef<TWebBrowser> alive(this);
  for (const auto& asking : std::vector<std::function<void()>>(close_asking_)) {
    if (!alive) return;
    if (asking) asking();
  }
}

void TWebBrowser::CloseAnswered(bool agreed) {
  close_deadline_.disconnect();
  close_asking_.clear();
  // An answer may close this control: nothing of it is used after.
  for (const auto& answer : std::exchange(close_answers_, {}))
    if (answer) answer(agreed);
}

}  // namespace velnor
