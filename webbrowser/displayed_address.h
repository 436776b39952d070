#pragma once
// The address a browser shows for its page, kept apart from the engine's own
// idea of its address (which moves to a new address as soon as a load
// starts): the address the user asked for until that page commits, then the
// committed address; an address the page navigates itself to only once it
// has committed, so a page cannot put one site's address over another
// site's content; the address of a load that failed.
#include <string>

namespace velnor {

class DisplayedAddress {
 public:
  const std::string& Shown() const { return shown_; }

  // Each returns true when the shown address changed.
  // The user asked for `uri` (typed, chosen from a menu, home).
  bool Requested(const std::string& uri);
  // A load started: the first one after a request is that request's load.
  void Started();
  // The current load committed at `uri`.
  bool Committed(const std::string& uri);
  // The page moved to `uri` without a load (history.pushState, a #fragment):
  // shown unless the user's request for another page is under way.
  bool SameDocument(const std::string& uri);
  // A load of `uri` failed. A load that was stopped or replaced (`stopped`)
  // is no error: a stopped request shows the committed address again, or
  // keeps its own when nothing has committed yet.
  bool Failed(const std::string& uri, bool stopped);
  // The user's request was given up before its load started (asked whether
  // to leave the page, the user stayed): the page's address again.
  bool Abandoned();

 private:
  bool Show(const std::string& uri);

  std::string shown_;
  std::string committed_;
  std::string requested_;
  bool request_waiting_ = false;  // requested, its load not started yet
  bool request_loading_ = false;  // the current load is the request's
};

}  // namespace velnor
