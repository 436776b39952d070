#pragma once
// Closing the window asks every page first: the window goes once every
// page has agreed, and a page whose user stays keeps the window and all its
// tabs open. Answers may come while the pages are still being asked (a page
// with nothing to ask agrees at once), so nothing is decided before the
// last page has been asked.
namespace velnor {

class CloseVote {
 public:
  enum class Outcome { kWaiting, kClose, kStay };

  // `pages` pages are about to be asked.
  explicit CloseVote(int pages) : unanswered_(pages + 1) {}

  // One page's answer. Once the vote is decided, later answers change nothing
  // and say kWaiting.
  Outcome Answer(bool agreed);
  // Every page has been asked.
  Outcome AllAsked() { return Answer(true); }
  bool Decided() const { return decided_; }

 private:
  int unanswered_;  // the pages, and the asking itself
  bool decided_ = false;
};

inline CloseVote::Outcome CloseVote::Answer(bool agreed) {
  if (decided_) return Outcome::kWaiting;
  if (!agreed) {
    decided_ = true;
    return Outcome::kStay;
  }
  if (--unanswered_ > 0) return Outcome::kWaiting;
  decided_ = true;
  return Outcome::kClose;
}

}  // namespace velnor
