// The parts of the browser control that keep its state apart from any view:
// how far a load has come, a dropped load, stand-in pages, titles, allowances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webbrowser/gesture_allowance.h"
#include "webbrowser/load_state.h"
#include "webbrowser/lost_load.h"
#include "webbrowser/page_title.h"
#include "webbrowser/stand_in_pages.h"

namespace velnor {
namespace {

// Each row replays its events on a fresh state, then asks with the view's own loading flag passed
// in. The flag is an argument and not stored, so the rows can set it against what the events say.
TEST(LoadState, ReadyStateAndBusyFollowTheLoad) {
  struct Case {
    const char* what;
    // A lambda without captures converts to this plain function pointer, so a row can act only
    // through the state it is handed.
    void (*events)(LoadState&);
    bool view_loading;
    bool busy;
    int ready_state;
  };
  const std::vector<Case> cases = {
      {"nothing loaded", [](LoadState&) {}, false, false, READYSTATE_COMPLETE},
      {"started", [](LoadState& s) { s.Started("http://a.example/", false); }, true, true, READYSTATE_LOADING},
      {"committed",
       [](LoadState& s) {
         s.Started("http://a.example/", false);
         s.Committed();
       },
       true, true, READYSTATE_INTERACTIVE},
      {"loaded, its title still to come",
       [](LoadState& s) {
         s.Started("http://a.example/", false);
         s.Committed();
         // From here the view's flag is already false, yet the control stays busy and interactive:
         // only completing, or one of the ways out below, ends that.
         s.Finishing();
       },
       false, true, READYSTATE_INTERACTIVE},
      {"complete",
       [](LoadState& s) {
         s.Started("http://a.example/", false);
         s.Committed();
         s.Finishing();
         s.Completed();
       },
       false, false, READYSTATE_COMPLETE},
      {"the user stayed on the page, the engine still loading",
       [](LoadState& s) {
         s.Started("http://b.example/", false);
         // The reverse disagreement: the flag is still true, but staying makes the control idle
         // and complete, because the page on screen was never left.
         s.Stayed();
       },
       true, false, READYSTATE_COMPLETE},
      {"the web process went away while finishing",
       [](LoadState& s) {
         s.Started("http://a.example/", false);
         s.Finishing();
         // Nobody will complete this load any more, so losing the process has to end the finishing
         // state itself, or the control would stay busy.
         s.ProcessGone();
       },
       false, false, READYSTATE_COMPLETE},
  };
  for (const Case& c : cases) {
    LoadState state;
    c.events(state);
    EXPECT_EQ(state.Busy(c.view_loading), c.busy) << c.what;
    EXPECT_EQ(state.ReadyState(c.view_loading), c.ready_state) << c.what;
  }
}

TEST(LoadState, APageGoesInTheHistoryOnceAndAFailedOrStandInPageNever) {
  LoadState state;
  state.Started("http://a.example/", false);
  state.Committed();
  // The result tells the caller whether to record a visit now. It is true on the first completion
  // and false on a repeat for the same load.
  EXPECT_TRUE(state.Completed());
  EXPECT_TRUE(state.VisitRecorded());
  EXPECT_FALSE(state.Completed()) << "a page completes in the history once";

  state.Started("http://down.example/", false);
  state.Failed();
  EXPECT_FALSE(state.Completed());

  state.Started("http://down.example/", true);  // the page saying why
  state.Committed();
  EXPECT_FALSE(state.Completed());
}

// Finishing without an argument hands out a number for the current load; with a number it asks
// whether that load is still the one finishing. A title that arrives late is checked this way
// before it is used.
TEST(LoadState, ALateTitleAnswerIsForItsOwnLoadOnly) {
  LoadState state;
  state.Started("http://a.example/", false);
  const int first = state.Finishing();
  EXPECT_TRUE(state.Finishing(first));
  state.Started("http://b.example/", false);
  EXPECT_FALSE(state.Finishing(first));
  EXPECT_EQ(state.StartedUri(), "http://b.example/");
  const int second = state.Finishing();
  // No new load has started here, so the process going away must by itself make the number stale.
  state.ProcessGone();
  EXPECT_FALSE(state.Finishing(second));
}

TEST(LostLoad, ADroppedLoadGoesAgainOnceAfterEachRequest) {
  LostLoad lost;
  EXPECT_FALSE(lost.Watching());
  lost.Asked("http://a.example/");
  lost.Over();  // finished, failed or stopped
  EXPECT_FALSE(lost.Watching());

  lost.Asked("http://a.example/");
  // Taking hands over the address and ends the watch in one step. Retried is read after the take:
  // false for the first drop, true for the second.
  EXPECT_EQ(lost.Take(), "http://a.example/");
  EXPECT_FALSE(lost.Watching());
  EXPECT_FALSE(lost.Retried()) << "the first drop goes again";
  // This is the repeat of the dropped load, not a new request, so asking alone must not renew the
  // single retry.
  lost.Asked("http://a.example/");
  EXPECT_EQ(lost.Take(), "http://a.example/");
  EXPECT_TRUE(lost.Retried()) << "dropped again: the crash page";
  lost.Requested();
  EXPECT_FALSE(lost.Retried()) << "a new request may go again";
}

TEST(StandInPages, TheNextLoadIsTheStandInAndOnlyTheNext) {
  StandInPages pages;
  EXPECT_FALSE(pages.Started());
  EXPECT_FALSE(pages.ErrorPage(LoadProblem::kRefusedPort, "http://a.example:6000/", "").empty());
  EXPECT_TRUE(pages.Started());
  EXPECT_FALSE(pages.ShowsCrashPage());
  EXPECT_FALSE(pages.Started());

  EXPECT_FALSE(pages.CrashPage("http://a.example/", WEBKIT_WEB_PROCESS_CRASHED, 1, false).empty());
  EXPECT_TRUE(pages.CrashPageComing());
  EXPECT_TRUE(pages.Started());
  EXPECT_TRUE(pages.ShowsCrashPage());
  // The crash page is coming only between being built and starting; from then on it counts as
  // shown, until the next ordinary start.
  EXPECT_FALSE(pages.CrashPageComing());
  EXPECT_FALSE(pages.Started());
  EXPECT_FALSE(pages.ShowsCrashPage());
}

TEST(StandInPages, ACrashOutOfSightReloadsOnceShownUnlessAnotherLoadCameFirst) {
  StandInPages pages;
  pages.CrashPage("http://a.example/", WEBKIT_WEB_PROCESS_CRASHED, 1, false);
  // This start is the crash page's own load, so it must leave the waiting reload in place.
  pages.Started();
  EXPECT_TRUE(pages.ReloadOnShow());
  EXPECT_FALSE(pages.ReloadOnShow()) << "once per crash";

  // The second crash comes at twice the repeat window, so the rule against repeated crashes cannot
  // be what stops the reload. Only the extra start below can.
  pages.CrashPage("http://a.example/", WEBKIT_WEB_PROCESS_CRASHED, 2 * CrashRecovery::kRepeatWindowUs, false);
  pages.Started();
  pages.Started();  // the user went elsewhere first
  EXPECT_FALSE(pages.ReloadOnShow());
}

TEST(PageTitle, EachTitleIsToldOnceOnOneLine) {
  PageTitle title;
  EXPECT_EQ(title.ToTell("A\ntitle"), "A title");
  // Titles are compared after being made one line, so this equals the title with the line break
  // told above.
  EXPECT_FALSE(title.ToTell("A title")) << "the engine repeats what the page said";
  EXPECT_EQ(title.ToTell("Another"), "Another");
  title.Committed();
  EXPECT_FALSE(title.Told());
  EXPECT_EQ(title.ToTell("Another"), "Another") << "a new page is named anew";
}

TEST(PageTitle, WhatThePageSaidCountsForItsOwnLoad) {
  PageTitle title;
  EXPECT_FALSE(title.SaidDuring(1, "http://a.example/"));
  // An empty title still counts as something said, and the address takes its place. Before this
  // call the same question had no answer at all.
  title.PageSaid("", 1);
  EXPECT_EQ(title.SaidDuring(1, "http://a.example/"), "http://a.example/") << "untitled: known by its address";
  EXPECT_FALSE(title.SaidDuring(2, "http://a.example/"));
  title.PageSaid("Named", 2);
  EXPECT_EQ(title.SaidDuring(2, "http://a.example/"), "Named");
}

TEST(GestureAllowance, OncePerGestureEachOnItsOwn) {
  GestureAllowances allowances;
  EXPECT_TRUE(allowances.downloads.Take()) << "once before any gesture";
  EXPECT_FALSE(allowances.downloads.Take());
  EXPECT_TRUE(allowances.new_windows.Take()) << "a download takes nothing of a window's";
  EXPECT_FALSE(allowances.new_windows.Take());
  EXPECT_TRUE(allowances.other_programs.Take());
  allowances.Gesture();
  EXPECT_TRUE(allowances.downloads.Take());
  EXPECT_TRUE(allowances.new_windows.Take());
  EXPECT_TRUE(allowances.other_programs.Take());
  // Renewing one allowance leaves the others alone: the new-window one was spent just above and
  // stays spent.
  allowances.downloads.Renew();  // the user's own request
  EXPECT_TRUE(allowances.downloads.Take());
  EXPECT_FALSE(allowances.new_windows.Take());
}

}  // namespace
}  // namespace velnor
