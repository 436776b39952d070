#pragma once
// Which tabs say that their page is held up, and by what. A page that does
// not answer holds up every page of its web process (their scripts run one
// at a time there), and so does a page's dialog (alert, confirm, prompt,
// leaving the page): the process waits for the user's answer. The rules read
// only what the browser knows of each tab, so tests drive them without a
// window.
#include <optional>
#include <vector>

#include "webbrowser/process_sharing.h"

namespace velnor {

enum class HoldKind {
  kNone,
  kNotAnswering,    // 此网页无响应
  kHeldByQuestion,  // waiting for the dialog of another tab of its process
};

template <class Tab>
struct PageHold {
  HoldKind kind = HoldKind::kNone;
  Tab* holder = nullptr;  // the tab whose dialog holds the page (kHeldByQuestion)
  bool operator==(const PageHold&) const = default;
};

template <class Tab>
struct HeldPages {
  struct Page {
    Tab* tab;
    const ProcessGroup* process;  // null: no web process yet
    bool answering;               // the engine finds its web process answering
    bool asking;                  // a dialog of its page waits for the user
  };

  // What `page`'s bar says, given every open tab. A tab asking a question
  // shows the question, nothing more. A tab that shares its process with a
  // tab asking one is held by it, whether the engine noticed yet or not (the
  // first such tab in order, should the browser's record hold two). Else a
  // page the engine finds stuck says it does not answer.
  static PageHold<Tab> HoldOf(const std::vector<Page>& pages, const Page& page) {
    if (!page.process || page.asking) return {};
    for (const Page& other : pages)
      if (other.tab != page.tab && other.asking && other.process == page.process)
        return {HoldKind::kHeldByQuestion, other.tab};
    if (!page.answering) return {HoldKind::kNotAnswering, nullptr};
    return {};
  }
};

// The user's 等待: the bar stays away while what it said still holds, and
// comes back when it holds again after it was over (the page answered, or
// the question was answered, and then it was held up once more).
template <class Tab>
class HoldWaiting {
 public:
  // The hold the rules find now; what the bar shows of it.
  PageHold<Tab> Shown(const PageHold<Tab>& hold) {
    if (waited_ && *waited_ == hold) return {};
    waited_.reset();
    return hold;
  }
  // The user chose to wait out `hold`.
  void Wait(const PageHold<Tab>& hold) {
    if (hold.kind != HoldKind::kNone) waited_ = hold;
  }

 private:
  std::optional<PageHold<Tab>> waited_;
};

}  // namespace velnor
