#pragma once
// The rules of the tab strip, apart from any widget: where a new page goes,
// which page is active, what closing a page does, and where pinned pages
// sit. The window's notebook only shows what this model says.
//
// The first page stays first and is never removed, pinned or not. The other
// pinned pages sit right after it, in the order they were pinned; the
// unpinned pages follow. Moving a page keeps it among its own kind, and the
// commands that close many pages (others, to the right) leave pinned pages
// and the first page alone.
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
    pinned_.insert(pinned_.begin(), false);
    active_ = 0;
  }

  bool IsPinned(int index) const { return At(index) && pinned_[static_cast<std::size_t>(index)]; }
  // The pinned pages after the first: they hold places 1 .. PinnedAfterFirst().
  int PinnedAfterFirst() const {
    int count = 0;
    for (int i = 1; i < Count() && pinned_[static_cast<std::size_t>(i)]; ++i) ++count;
    return count;
  }

  // Pins or unpins page `index`: a pinned page goes to the end of the pinned
  // pages, an unpinned one to the start of the others; the first page keeps
  // its place either way. The page in front stays in front. Returns the
  // page's place.
  int SetPinned(int index, bool pinned) {
    if (!At(index) || IsPinned(index) == pinned) return index;
    if (index == 0) {
      pinned_[0] = pinned;
      return 0;
    }
    Page* active = Active();
    Page* page = pages_[static_cast<std::size_t>(index)];
    pages_.erase(pages_.begin() + index);
    pinned_.erase(pinned_.begin() + index);
    const int at = 1 + PinnedAfterFirst();
    pages_.insert(pages_.begin() + at, page);
    pinned_.insert(pinned_.begin() + at, pinned);
    active_ = IndexOf(active);
    return at;
  }

  // A new page goes directly after the active one. The active page stays
  // active; the caller activates the new page when it is ready.
  int InsertAfterActive(Page* page) { return InsertAfter(active_, page); }

  // A new page directly after page `index` (after the active one when
  // `index` is no page): pages opened together keep their order.
  // A new page is not pinned: after a pinned page it goes after them all.
  int InsertAfter(int index, Page* page) {
    if (index < 0 || index >= Count()) index = active_;
    const int at = std::clamp(std::max(index + 1, 1 + PinnedAfterFirst()), 0, Count());
    pages_.insert(pages_.begin() + at, page);
    pinned_.insert(pinned_.begin() + at, false);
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

  // The pages the tab menu's 关闭其他标签页 (`others`) or 关闭右侧标签页
  // closes for page `index`: removable, unpinned pages (other than it, or
  // right of it), from the right.
  std::vector<Page*> ClosedByCommand(int index, bool others) const {
    std::vector<Page*> closed;
    if (!At(index)) return closed;
    for (int i = Count() - 1; i >= (others ? 1 : index + 1); --i)
      if (i != index && !IsPinned(i)) closed.push_back(pages_[static_cast<std::size_t>(i)]);
    return closed;
  }

  // Moves page `from` to place `to`; the first page stays first, a page stays
  // among the pinned or the unpinned ones, and the page in front stays in
  // front wherever it goes. Returns the place it took.
  int Move(int from, int to) {
    if (from <= 0 || from >= Count()) return from;
    const int pinned = PinnedAfterFirst();
    to = IsPinned(from) ? std::clamp(to, 1, pinned) : std::clamp(to, pinned + 1, Count() - 1);
    Page* active = Active();
    Page* moved = pages_[static_cast<std::size_t>(from)];
    const bool moved_pinned = pinned_[static_cast<std::size_t>(from)];
    pages_.erase(pages_.begin() + from);
    pinned_.erase(pinned_.begin() + from);
    pages_.insert(pages_.begin() + to, moved);
    pinned_.insert(pinned_.begin() + to, moved_pinned);
    active_ = IndexOf(active);
    return to;
  }

  // Removes a page that is not the first. Pages after it move left; when
  // the active page goes, the page before it becomes active.
  bool Remove(int index) {
    if (index <= 0 || index >= Count()) return false;
    pages_.erase(pages_.begin() + index);
    pinned_.erase(pinned_.begin() + index);
    if (active_ >= index) active_ = std::max(0, active_ - 1);
    return true;
  }

 private:
  std::vector<Page*> pages_;
  std::vector<bool> pinned_;  // beside pages_
  int active_ = -1;
};

// What a press on the strip does, from where it lands. A double click
// closes the one tab it lands on; a press in a tab's close glyph closes
// that tab; a middle press closes the tab under it; a right press opens the
// strip's menu (the tab's menu on a tab); a left press on a tab's speaker
// mark mutes or unmutes it; the rest (selecting, the scroll arrows) is the
// strip's own.
enum class StripAction { kLeaveToStrip, kClose, kMenu, kNothing, kToggleSound };

class StripPresses {
 public:
  struct Press {
    unsigned button;             // 1 left, 2 middle, 3 right
    bool double_click;           // the second press of a double click
    bool on_tab;                 // it lands on a tab
    bool in_close_zone;          // ... in that tab's close glyph
    bool in_sound_zone = false;  // ... in that tab's speaker mark
  };

  StripAction Decide(const Press& press) {
    if (press.button == 3) return press.double_click ? StripAction::kNothing : StripAction::kMenu;
    if (!press.on_tab) {
      last_acted_ = false;
      return StripAction::kLeaveToStrip;  // empty strip space or a scroll arrow
    }
    if (press.button == 2) return press.double_click ? StripAction::kNothing : StripAction::kClose;
    if (press.button != 1) return StripAction::kLeaveToStrip;
    if (press.double_click) {
      // Unless its first press closed a tab already (the next tab has moved
      // under the pointer since) or muted one (a quick second click on the
      // speaker is the person's, not a double click on the tab).
      return std::exchange(last_acted_, false) ? StripAction::kNothing : StripAction::kClose;
    }
    last_acted_ = press.in_close_zone || press.in_sound_zone;
    if (press.in_close_zone) return StripAction::kClose;
    return press.in_sound_zone ? StripAction::kToggleSound : StripAction::kLeaveToStrip;
  }

 private:
  bool last_acted_ = false;  // the last press closed or muted a tab
};

}  // namespace velnor
