#pragma once
// The rules of the tab strip, apart from any widget: where a new page goes,
// which page is active, and what closing a page does. The window's
// notebook only shows what this model says.
#include <algorithm>
#include <vector>

namespace velnor {

template <class Page>
class TabStripModel {
 public:
  int Count() const { return static_cast<int>(pages_.size()); }
  int ActiveIndex() const { return active_; }
  Page* Active() const { return At(active_); }
  Page* At(int index) const { return index >= 0 && index < Count() ? pages_[static_cast<std::size_t>(index)] : nullptr; }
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

}  // namespace velnor
