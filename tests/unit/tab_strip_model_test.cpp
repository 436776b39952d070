// The tab strip's rules, driven without any widget.
#include "main/tab_strip_model.h"

#include <gtest/gtest.h>

#include <array>

namespace velnor {
namespace {

struct Page {
  int id;
};

class TabStripModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model.AddFirst(&pages[0]); }
  std::array<Page, 6> pages{{{0}, {1}, {2}, {3}, {4}, {5}}};
  TabStripModel<Page> model;

  std::vector<int> Order() const {
    std::vector<int> ids;
    ids.reserve(model.Count());
    for (int i = 0; i < model.Count(); ++i) ids.push_back(model.At(i)->id);
    return ids;
  }
  // Opening a page: after the active one, then activated.
  void Open(Page& page) { model.Activate(model.InsertAfterActive(&page)); }
};

TEST_F(TabStripModelTest, ANewPageGoesRightAfterTheActiveOne) {
  Open(pages[1]);
  Open(pages[2]);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
  model.Activate(0);
  Open(pages[3]);  // page 0 active: the new page is at 1, the others move right
  EXPECT_EQ(Order(), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(model.ActiveIndex(), 1);
}

TEST_F(TabStripModelTest, PagesOpenedTogetherKeepTheirOrder) {
  Open(pages[1]);
  model.Activate(0);
  // Three pages after page 0, each after the one before, none activated.
  int after = model.ActiveIndex();
  for (int i = 2; i <= 4; ++i) after = model.InsertAfter(after, &pages[i]);
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 4, 1}));
  EXPECT_EQ(model.ActiveIndex(), 0);
  // A place that is no page stands for the active one.
  model.InsertAfter(-1, &pages[5]);
  EXPECT_EQ(Order(), (std::vector<int>{0, 5, 2, 3, 4, 1}));
}

TEST_F(TabStripModelTest, ClosingTheActivePageActivatesTheOneBefore) {
  Open(pages[1]);
  Open(pages[2]);
  Open(pages[3]);
  model.Activate(2);
  const auto decision = model.DecideClose(2);
  EXPECT_FALSE(decision.keep_and_blank);
  EXPECT_EQ(decision.remove_index, 2);
  EXPECT_TRUE(decision.active_goes);
  ASSERT_TRUE(model.Remove(decision.remove_index));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(model.Active()->id, 1);
}

TEST_F(TabStripModelTest, TheFirstPageIsNeverRemoved) {
  Open(pages[1]);
  model.Activate(0);
  for (int active : {0, 1}) {
    model.Activate(active);
    const auto decision = model.DecideClose(0);
    EXPECT_TRUE(decision.keep_and_blank);
    EXPECT_EQ(decision.remove_index, -1);
  }
  EXPECT_FALSE(model.Remove(0));
  EXPECT_EQ(model.Count(), 2);
  EXPECT_EQ(model.DecideClose(7).remove_index, -1);  // no such page
  EXPECT_FALSE(model.DecideClose(7).keep_and_blank);
}

TEST_F(TabStripModelTest, ClosingAnotherPageKeepsTheActivePageActive) {
  Open(pages[1]);
  Open(pages[2]);
  Open(pages[3]);  // active: 3 at index 3
  const auto decision = model.DecideClose(1);
  EXPECT_FALSE(decision.active_goes);
  ASSERT_TRUE(model.Remove(decision.remove_index));
  EXPECT_EQ(model.Active()->id, 3);
  EXPECT_EQ(model.IndexOf(&pages[3]), 2);
  EXPECT_EQ(model.IndexOf(&pages[1]), -1);
}

TEST_F(TabStripModelTest, AMovedPageTakesItsPlaceAndTheFirstStaysFirst) {
  for (int i = 1; i <= 4; ++i) Open(pages[i]);
  model.Activate(2);
  EXPECT_EQ(model.Move(1, 3), 3);
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 1, 4}));
  EXPECT_EQ(model.Active()->id, 2);  // the page in front stays in front where it went
  EXPECT_EQ(model.Move(4, 0), 1);    // nothing goes before the first page
  EXPECT_EQ(Order(), (std::vector<int>{0, 4, 2, 3, 1}));
  EXPECT_EQ(model.Move(0, 3), 0);  // and the first page does not move
  EXPECT_EQ(model.Move(2, 99), 4);
  EXPECT_EQ(Order(), (std::vector<int>{0, 4, 3, 1, 2}));
}

TEST_F(TabStripModelTest, PinnedPagesSitRightAfterTheFirstInTheOrderTheyWerePinned) {
  for (int i = 1; i <= 4; ++i) Open(pages[i]);  // 0 1 2 3 4, 4 in front
  EXPECT_EQ(model.SetPinned(3, true), 1);
  EXPECT_EQ(model.SetPinned(4, true), 2);  // page 4, in front, stays in front where it goes
  EXPECT_EQ(Order(), (std::vector<int>{0, 3, 4, 1, 2}));
  EXPECT_EQ(model.Active()->id, 4);
  EXPECT_EQ(model.PinnedAfterFirst(), 2);
  // The first page may be pinned too; it keeps its place.
  EXPECT_EQ(model.SetPinned(0, true), 0);
  EXPECT_TRUE(model.IsPinned(0));
  EXPECT_EQ(model.PinnedAfterFirst(), 2);
  // Unpinned, a page goes first among the unpinned ones.
  EXPECT_EQ(model.SetPinned(1, false), 2);
  EXPECT_EQ(Order(), (std::vector<int>{0, 4, 3, 1, 2}));
  EXPECT_EQ(model.SetPinned(2, false), 2);  // not pinned: nothing changes
  // A new page never goes among the pinned ones, even opened from one.
  model.Activate(1);
  Open(pages[5]);
  EXPECT_EQ(Order(), (std::vector<int>{0, 4, 5, 3, 1, 2}));
  EXPECT_FALSE(model.IsPinned(2));
  // Removing a pinned page leaves the others' pins where they were.
  ASSERT_TRUE(model.Remove(1));
  EXPECT_EQ(model.PinnedAfterFirst(), 0);
  EXPECT_TRUE(model.IsPinned(0));
}

TEST_F(TabStripModelTest, MovingAPageKeepsPinnedAndUnpinnedApart) {
  for (int i = 1; i <= 5; ++i) Open(pages[i]);
  model.SetPinned(1, true);
  model.SetPinned(2, true);  // 0 [1 2] 3 4 5
  const struct {
    int from, to, lands;
    const char* what;
  } cases[] = {
      {5, 1, 3, "an unpinned page dragged among the pinned ones stops after them"},
      {1, 5, 2, "a pinned page dragged among the others stops at the last pinned place"},
      {2, 0, 1, "a pinned page does not go before the first"},
      {4, 3, 3, "unpinned pages move among themselves"},
  };
  for (const auto& c : cases) {
    const int id = model.At(c.from)->id;
    const bool pinned = model.IsPinned(c.from);
    EXPECT_EQ(model.Move(c.from, c.to), c.lands) << c.what;
    EXPECT_EQ(model.At(c.lands)->id, id) << c.what;
    EXPECT_EQ(model.IsPinned(c.lands), pinned) << c.what;
    EXPECT_EQ(model.PinnedAfterFirst(), 2) << c.what;
  }
}

TEST_F(TabStripModelTest, ClosingOthersOrToTheRightLeavesPinnedPagesAndTheFirst) {
  for (int i = 1; i <= 5; ++i) Open(pages[i]);
  model.SetPinned(4, true);  // 0 [4] 1 2 3 5
  const auto ids = [](const std::vector<Page*>& closed) {
    std::vector<int> out;
    out.reserve(closed.size());
    for (const Page* page : closed) out.push_back(page->id);
    return out;
  };
  EXPECT_EQ(ids(model.ClosedByCommand(3, true)), (std::vector<int>{5, 3, 1}));      // others than page 2
  EXPECT_EQ(ids(model.ClosedByCommand(3, false)), (std::vector<int>{5, 3}));        // right of page 2
  EXPECT_EQ(ids(model.ClosedByCommand(1, true)), (std::vector<int>{5, 3, 2, 1}));   // from the pinned page
  EXPECT_EQ(ids(model.ClosedByCommand(0, false)), (std::vector<int>{5, 3, 2, 1}));  // right of the first
  EXPECT_EQ(ids(model.ClosedByCommand(5, false)), std::vector<int>{});              // nothing right of the last
  EXPECT_EQ(ids(model.ClosedByCommand(9, true)), std::vector<int>{});               // no such page
}

TEST(StripPressesTest, EachPressDoesWhatItsPlaceSays) {
  using Press = StripPresses::Press;
  const struct {
    Press press;
    StripAction action;
    const char* what;
  } cases[] = {
      {{1, false, true, false}, StripAction::kLeaveToStrip, "a caption: the strip selects"},
      {{1, false, true, true}, StripAction::kClose, "the close glyph"},
      {{2, false, true, false}, StripAction::kClose, "a middle press on a tab"},
      {{2, false, false, false}, StripAction::kLeaveToStrip, "a middle press on empty space"},
      {{3, false, true, true}, StripAction::kMenu, "a right press, close glyph or not"},
      {{3, false, false, false}, StripAction::kMenu, "a right press on empty space"},
      {{1, false, false, false}, StripAction::kLeaveToStrip, "empty space or an arrow"},
      {{8, false, true, false}, StripAction::kLeaveToStrip, "another button"},
      {{1, false, true, false, true}, StripAction::kToggleSound, "the speaker mark"},
      {{2, false, true, false, true}, StripAction::kClose, "a middle press on the speaker mark"},
  };
  for (const auto& c : cases) {
    StripPresses presses;
    EXPECT_EQ(presses.Decide(c.press), c.action) << c.what;
  }
}

TEST(StripPressesTest, ADoubleClickClosesOneTabEvenWhenItsFirstPressClosedOne) {
  StripPresses presses;
  EXPECT_EQ(presses.Decide({1, false, true, false}), StripAction::kLeaveToStrip);
  EXPECT_EQ(presses.Decide({1, true, true, false}), StripAction::kClose);
  // Its first press on a close glyph closed a tab: the double click adds nothing.
  EXPECT_EQ(presses.Decide({1, false, true, true}), StripAction::kClose);
  EXPECT_EQ(presses.Decide({1, true, true, false}), StripAction::kNothing);
  // The next double click is one again.
  EXPECT_EQ(presses.Decide({1, false, true, false}), StripAction::kLeaveToStrip);
  EXPECT_EQ(presses.Decide({1, true, true, false}), StripAction::kClose);
  EXPECT_EQ(presses.Decide({3, true, true, false}), StripAction::kNothing);
  // Two quick clicks on the speaker: the second is no double click on the tab.
  EXPECT_EQ(presses.Decide({1, false, true, false, true}), StripAction::kToggleSound);
  EXPECT_EQ(presses.Decide({1, true, true, false, true}), StripAction::kNothing);
}

}  // namespace
}  // namespace velnor
