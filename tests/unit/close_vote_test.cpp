// Closing the window: it goes once every page agrees, only after all have
// been asked, and one page that stays keeps it.
#include "main/close_vote.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Outcome = CloseVote::Outcome;

TEST(CloseVoteTest, TheWindowGoesOnlyOnceEveryPageIsAskedAndHasAgreed) {
  CloseVote vote(3);
  // Pages with nothing to ask agree while the others are still being asked.
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.AllAsked(), Outcome::kWaiting);  // the third page's user is still reading its question
  EXPECT_FALSE(vote.Decided());
  EXPECT_EQ(vote.Answer(true), Outcome::kClose);
  EXPECT_TRUE(vote.Decided());
}

TEST(CloseVoteTest, EveryPageAgreeingAtOnceClosesWhenTheLastIsAsked) {
  CloseVote vote(2);
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.AllAsked(), Outcome::kClose);

  CloseVote none(0);
  EXPECT_EQ(none.AllAsked(), Outcome::kClose);
}

TEST(CloseVoteTest, OnePageWhoseUserStaysKeepsTheWindowWhateverTheOthersSayAfter) {
  CloseVote vote(3);
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.Answer(false), Outcome::kStay);
  // Later answers, and the end of the asking, decide nothing more.
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_EQ(vote.AllAsked(), Outcome::kWaiting);
  EXPECT_EQ(vote.Answer(true), Outcome::kWaiting);
  EXPECT_TRUE(vote.Decided());
}

}  // namespace
}  // namespace velnor
