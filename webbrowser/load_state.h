#pragma once
// Where the browser's current load is: started, committed, failed, given up
// by the user, finishing (loaded, its title still to come), and whether its
// page went in the history. The control's events change it; everything that
// asks how far a load has come reads it here.
#include <string>

namespace velnor {

inline constexpr int READYSTATE_UNINITIALIZED = 0;
inline constexpr int READYSTATE_LOADING = 1;
inline constexpr int READYSTATE_INTERACTIVE = 3;
inline constexpr int READYSTATE_COMPLETE = 4;

class LoadState {
 public:
  // A load of `uri` started; `stand_in`: it shows why another load failed
  // (or that the page crashed), which is no visit either.
  void Started(const std::string& uri, bool stand_in);
  // The load committed: a new page, not in the history yet.
  void Committed();
  // The load ended in an error.
  void Failed() { failed_ = true; }
  // Asked whether to leave the page, the user stayed: the load the engine
  // still calls under way is over.
  void Stayed() { stayed_ = true; }
  // Loaded; its title is being asked for. Returns the load's number, which
  // tells a late answer from the load it was for.
  int Finishing();
  // Whether load `generation` is still waiting for its title.
  bool Finishing(int generation) const { return finishing_ && generation == generation_; }
  // Complete: nothing more to wait for. True once for a page that goes in
  // the history (it did not fail, and is not there yet).
  bool Completed();
  // The web process went away: whatever was finishing never will.
  void ProcessGone();

  int Generation() const { return generation_; }
  // What the current load was for as it started.
  const std::string& StartedUri() const { return started_uri_; }
  bool HasCommitted() const { return committed_; }
  bool HasFailed() const { return failed_; }
  bool UserStayed() const { return stayed_; }
  bool VisitRecorded() const { return visit_recorded_; }
  // Whether a load is under way, for a view that is `loading` or not.
  bool Busy(bool loading) const { return finishing_ || (loading && !stayed_); }
  int ReadyState(bool loading) const;

 private:
  int generation_ = 0;
  std::string started_uri_;
  bool committed_ = false;
  bool failed_ = false;
  bool stayed_ = false;
  bool finishing_ = false;
  bool visit_recorded_ = false;
};

}  // namespace velnor
