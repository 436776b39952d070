#pragma once
// The title the browser tells for its page. It comes from the engine as it
// changes, or from the page itself as it loads (the engine tells of a new
// view's first title only after its load has finished); an untitled page is
// known by its address. Each title is told once, on one line.
#include <optional>
#include <string>

namespace velnor {

class PageTitle {
 public:
  // A new page committed: it has not been named yet.
  void Committed();
  // The page said its title during load `generation`.
  void PageSaid(std::string title, int generation);
  // What the page said during load `generation` (`uri` when it said an
  // empty title); nothing when it has not said.
  std::optional<std::string> SaidDuring(int generation, const std::string& uri) const;
  // The title to tell for `title`: on one line, and nothing when that is
  // the title told last for this page.
  std::optional<std::string> ToTell(const std::string& title);
  // The committed page has been named.
  bool Told() const { return told_; }

 private:
  bool told_ = false;
  std::string last_told_;
  std::string said_;
  int said_generation_ = -1;
};

}  // namespace velnor
