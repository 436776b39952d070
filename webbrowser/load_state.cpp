/*
 * Keeps the flags of one load at a time. Each start or lost process raises the generation, so a
 * title answer carrying an older number no longer matches.
 */
#include "webbrowser/load_state.h"

namespace velnor {

void LoadState::Started(const std::string& uri, bool stand_in) {
  ++generation_;
  started_uri_ = uri;
  committed_ = false;
  failed_ = stand_in;
  stayed_ = false;
  finishing_ = false;
}

void LoadState::Committed() {
  committed_ = true;
  // Not cleared in Started: a load that completes without committing records no second visit.
  visit_recorded_ = false;
}

int LoadState::Finishing() {
  finishing_ = true;
  return generation_;
}

bool LoadState::Completed() {
  finishing_ = false;
  if (failed_ || visit_recorded_) return false;
  visit_recorded_ = true;
  return true;
}

void LoadState::ProcessGone() {
  ++generation_;
  finishing_ = false;
}

int LoadState::ReadyState(bool loading) const {
  if (!Busy(loading)) return READYSTATE_COMPLETE;
  return committed_ ? READYSTATE_INTERACTIVE : READYSTATE_LOADING;
}

}  // namespace velnor
