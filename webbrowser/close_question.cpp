#include "webbrowser/close_question.h"

#include <glibmm/main.h>

#include <utility>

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

void CloseQuestion::Ask(WebKitWebView* view, std::function<bool()> question_up, std::function<void(bool agreed)> answer,
                        std::function<void()> asking) {
  const bool asked = Pending();
  answers_.push_back(std::move(answer));
  asking_.push_back(std::move(asking));
  if (asked) return;
  deadline_ = Glib::signal_timeout().connect(
      [this, view, question_up = std::move(question_up), looks = 0]() mutable {
        // A question on its way to the user or before them waits for them.
        if (question_up()) return true;
        if (webkit_web_view_get_is_web_process_responsive(view) && ++looks < kCloseLooksAtMost) return true;
        Answered(true);
        return false;
      },
      kCloseLookMs);
  webkit_web_view_try_close(view);
}

void CloseQuestion::Shown() {
  // Each may close the page, and this with it: a copy is walked.
  WeakRef<CloseQuestion> alive(this);
  for (const auto& told : std::vector<std::function<void()>>(asking_)) {
    if (!alive) return;
    if (told) told();
  }
}

void CloseQuestion::Answered(bool agreed) {
  deadline_.disconnect();
  asking_.clear();
  // An answer may close the page: nothing of this is used after.
  for (const auto& answer : std::exchange(answers_, {}))
    if (answer) answer(agreed);
}

void CloseQuestion::Forget() {
  answers_.clear();
  asking_.clear();
  deadline_.disconnect();
}

}  // namespace velnor
