#pragma once
// Closing a page as its user asks: the page's leave-page question first (the
// engine's try-close), and only the user's answer closes it. A page that
// cannot answer does not hold its tab.
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "platform/base/lifetime.h"

namespace velnor {

class CloseQuestion {
 public:
  CloseQuestion() = default;
  CloseQuestion(const CloseQuestion&) = delete;
  CloseQuestion& operator=(const CloseQuestion&) = delete;
  ~CloseQuestion() { Forget(); }

  // Asks the page in `view` whether it may close: `answer` gets whether it
  // may, `asking` is told when its question shows. Asked again before the
  // answer (the tab, then the window), one question answers all.
  // `question_up` tells whether a question of the page's is before the
  // user: the page is not stuck then, however long the user takes.
  void Ask(WebKitWebView* view, std::function<bool()> question_up, std::function<void(bool agreed)> answer,
           std::function<void()> asking);
  bool Pending() const { return !answers_.empty(); }
  // The page's leave-page question is shown.
  void Shown();
  // The answer, to everyone who asked. An answer may destroy this object.
  void Answered(bool agreed);
  // Nobody waits for an answer any more; nobody is told.
  void Forget();
  const LifetimeToken& Lifetime() const { return lifetime_; }

 private:
  LifetimeToken lifetime_;
  std::vector<std::function<void(bool)>> answers_;
  std::vector<std::function<void()>> asking_;
  sigc::connection deadline_;
};

}  // namespace velnor
