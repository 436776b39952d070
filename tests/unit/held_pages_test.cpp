// Which bar each tab shows when a page holds up the others of its web
// process, and how 等待 hides it until the hold is over.
#include "webbrowser/held_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velnor {
namespace {

// Checks which bar a tab shows and how waiting hides it. HoldOf takes the full list of pages and
// one page from it, and works out the hold from the page's process group, whether it answers and
// whether another page of the group is asking. HoldWaiting then remembers the hold a user chose to
// wait out and filters what is shown. Tabs are told apart by address, so the names here play no
// part in the rules.
struct Tab {
  std::string name;
};

using Rules = HeldPages<Tab>;
using Hold = PageHold<Tab>;

TEST(HeldPagesTest, ADialogHoldsTheOtherTabsOfItsProcessAndAStuckPageSaysSo) {
  Tab a{"a"}, b{"b"}, c{"c"}, blank{"blank"};
  // Tabs a and b point to this same group, so a dialog in one holds the other; c belongs to a
  // different site.
  const ProcessGroup shared{"http://127.0.0.1", true};
  const ProcessGroup other{"http://localhost", true};
  struct Case {
    const char* what;
    // Only a ever asks; the other flags say whether the engine gets an answer from each page.
    bool a_asks, a_answers, b_answers, c_answers;
    Hold a_shows, b_shows, c_shows;
  };
  const Hold none;
  const Hold held_by_a{HoldKind::kHeldByQuestion, &a};
  // There is no tab to name here, because no question is behind the hold.
  const Hold stuck{HoldKind::kNotAnswering, nullptr};
  // A question takes precedence over a stuck process: when a asks and neither a nor b answers, a
  // shows no bar and b is held by a. Only when nobody in the group asks do both report that they
  // are not answering.
  const Case cases[] = {
      {"nothing holds anyone up", false, true, true, true, none, none, none},
      {"a's dialog holds b before the engine notices", true, true, true, true, none, held_by_a, none},
      {"b stuck behind a's dialog is held by it, not stuck", true, true, false, true, none, held_by_a, none},
      {"the asking tab shows its question, even when the engine finds the process stuck", true, false, false, true,
       none, held_by_a, none},
      {"a stuck process: both its tabs say so, the other site's does not", false, false, false, true, stuck, stuck,
       none},
      {"another site's stuck page holds nobody else", true, true, true, false, none, held_by_a, stuck},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const std::vector<Rules::Page> pages = {{&a, &shared, row.a_answers, row.a_asks},
                                            {&b, &shared, row.b_answers, false},
                                            {&c, &other, row.c_answers, false},
                                            {&blank, nullptr, true, false}};
    EXPECT_EQ(Rules::HoldOf(pages, pages[0]), row.a_shows);
    EXPECT_EQ(Rules::HoldOf(pages, pages[1]), row.b_shows);
    EXPECT_EQ(Rules::HoldOf(pages, pages[2]), row.c_shows);
    EXPECT_EQ(Rules::HoldOf(pages, pages[3]), none) << "a tab without a web process is held by nothing";
  }
}

TEST(HeldPagesTest, WhenTheAskingTabClosesItsProcessIsHeldByNothingOrStuck) {
  Tab b{"b"};
  const ProcessGroup shared{"http://127.0.0.1", true};
  // The closed tab is no longer among the pages; its dialog went with it.
  const std::vector<Rules::Page> answering = {{&b, &shared, true, false}};
  EXPECT_EQ(Rules::HoldOf(answering, answering[0]), Hold{});
  // With no asking tab left, the same silence counts as a stuck page.
  const std::vector<Rules::Page> still_stuck = {{&b, &shared, false, false}};
  EXPECT_EQ(Rules::HoldOf(still_stuck, still_stuck[0]), (Hold{HoldKind::kNotAnswering, nullptr}));
}

TEST(HeldPagesTest, WaitingHidesTheBarUntilTheHoldIsOverAndComesAgain) {
  Tab a{"a"}, b{"b"};
  const Hold none;
  const Hold stuck{HoldKind::kNotAnswering, nullptr};
  const Hold held_by_a{HoldKind::kHeldByQuestion, &a};
  const Hold held_by_b{HoldKind::kHeldByQuestion, &b};

  // The object keeps state between calls, and Shown itself updates it: passing an empty hold
  // forgets the wait, so the order of the calls below matters.
  HoldWaiting<Tab> waiting;
  EXPECT_EQ(waiting.Shown(stuck), stuck);
  waiting.Wait(stuck);
  EXPECT_EQ(waiting.Shown(stuck), none);
  EXPECT_EQ(waiting.Shown(stuck), none) << "still the same hold";
  EXPECT_EQ(waiting.Shown(none), none);  // the page answered
  EXPECT_EQ(waiting.Shown(stuck), stuck) << "stuck again: the bar is back";

  waiting.Wait(stuck);
  // The wait covers one particular hold. A different kind, or the same kind caused by another tab,
  // is shown at once.
  EXPECT_EQ(waiting.Shown(held_by_a), held_by_a) << "a new reason is shown";
  waiting.Wait(held_by_a);
  EXPECT_EQ(waiting.Shown(held_by_a), none);
  EXPECT_EQ(waiting.Shown(held_by_b), held_by_b) << "another tab's dialog";

  HoldWaiting<Tab> nothing_waited;
  // Waiting on an empty hold must not hide the next real one.
  nothing_waited.Wait(none);
  EXPECT_EQ(nothing_waited.Shown(stuck), stuck);
}

}  // namespace
}  // namespace velnor
