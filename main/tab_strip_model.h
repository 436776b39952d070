#pragma once
// The rules of the tab strip, apart from any widget: where a new page goes,
// which page is active, and what closing a page does. The window's
// notebook only shows what this model says.
#include <algorithm>
#include <utility>
#include <vector>

namespace velnor {

template <class Page>
class TabStripModel {
 public:
  int Count() const { return static_cast<int>(pages_.size()); }
  int ActiveIndex() const { return active_; }
  Page* Active() const { return At(active_); }
  Page* At(int index) const {
    return index >= 0 && index < Count() ? pages_[static_cast<std::size_t>(index)] : nullptr;
  }
  int IndexOf(const Page* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
  }

  // The first page; it is never removed.
  void AddFirst(Page* page) {
    pages_.insert(pages_.begin(), page);
    active_ = 0;
  }

  // A new page goes directly after the active one. The active page stays
  // active; the caller activates the new page when it is ready.
  int InsertAfterActive(Page* page) { return InsertAfter(active_, page); }

  // A new page directly after page `index` (after the active one when
  // `index` is no page): pages opened together keep their order.
  int InsertAfter(int index, Page* page) {
    if (index < 0 || index >= Count()) index = active_;
    const int at = std::clamp(index + 1, 0, Count());
    pages_.insert(pages_.begin() + at, page);
    return at;
  }

  void Activate(int index) {
    if (index >= 0 && index < Count()) active_ = index;
  }

  // What closing page `index` does.
  struct CloseDecision {
    bool keep_and_blank;  // the first page: kept, and shows a blank page
    int remove_index;     // the page to remove, or -1
    bool active_goes;     // the active page goes: the page before it becomes active
  };
  CloseDecision DecideClose(int index) const {
    if (index <= 0 || index >= Count()) return {index == 0, -1, false};
    return {false, index, index == active_};
  }

  // Moves page `from` to place `to`; the first page stays first, and the
  // page in front stays in front wherever it goes. Returns the place it took.
  int Move(int from, int to) {
    if (from <= 0 || from >= Count()) return from;
    to = std::clamp(to, 1, Count() - 1);
    Page* active = Active();
    Page* moved = pages_[static_cast<std::size_t>(from)];
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + to, moved);
    active_ = IndexOf(active);
    return to;
  }

  // Removes a page that is not the first. Pages after it move left; when
  // the active page goes, the page before it becomes active.
  bool Remove(int index) {
    if (index <= 0 || index >= Count()) return false;
    pages_.erase(pages_.begin() + index);
    if (active_ >= index) active_ = std::max(0, active_ - 1);
    return true;
  }

 private:
  std::vector<Page*> pages_;
  int active_ = -1;
};

// What a press on the strip does, from where it lands. A double click
// closes the one tab it lands on; a press in a tab's close glyph closes
// that tab; a middle press closes the tab under it; a right press opens the
// strip's menu; the rest (selecting, the scroll arrows) is the strip's own.
enum class StripAction { kLeaveToStrip, kClose, kMenu, kNothing };

class StripPresses {
 public:
  struct Press {
    unsigned button;     // 1 left, 2 middle, 3 right
    bool double_click;   // the second press of a double click
    bool on_tab;         // it lands on a tab
    bool in_close_zone;  // ... in that tab's close glyph
  };

  StripAction Decide(const Press& press) {
    if (press.button == 3) return press.double_click ? StripAction::kNothing : StripAction::kMenu;
    if (!press.on_tab) {
      last_closed_ = false;
      return StripAction::kLeaveToStrip;  // empty strip space or a scroll arrow
    }
    if (press.button == 2) return press.double_click ? StripAction::kNothing : StripAction::kClose;
    if (press.button != 1) return StripAction::kLeaveToStrip;
    if (press.double_click) {
      // Unless its first press closed a tab already: the next tab has moved
      // under the pointer since.
      return std::exchange(last_closed_, false) ? StripAction::kNothing : StripAction::kClose;
    }
    last_closed_ = press.in_close_zone;
    return last_closed_ ? StripAction::kClose : StripAction::kLeaveToStrip;
  }

 private:
  bool last_closed_ = false;  // the last press closed a tab
};

}  // namespace velnor
