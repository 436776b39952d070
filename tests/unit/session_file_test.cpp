// The open tabs kept in the profile: the file format, and what a start does
// with the tabs of the run before.
#include "platform/profile/session_file.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/page_history.h"
#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

// Round-trips saved tab records through the text format, in memory and as files in a fresh scratch
// folder, and compares what comes back with what went in. The rules for which tabs to reopen or
// offer are checked apart from any file. Back/forward histories are built by History and Entry,
// which turn readable text into the engine's binary form, so a test can spoil one field at a time.
TEST(SessionFileTest, TabsSurviveTheFileAndAnythingThatCouldBreakALineIsLeftOut) {
  const auto dir = testing::ScratchDir();
  // The fourth address holds a line break; written raw, it would add a front line of its own to
  // the file. It stands after the front tab, so front is still 2 once it is dropped.
  SessionRecord record{
      {{"http://a.test/", "about:blank", "http://b.test/?q=\xE4\xB8\xAD", "http://evil/\nfront 0", "http://c.test/"},
       2},
      false};
  std::string error;
  ASSERT_TRUE(WriteSessionFile(dir / "session", record, error)) << error;
  const auto read = ReadSessionFile(dir / "session");
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->ended_normally);
  EXPECT_EQ(read->tabs.addresses, (std::vector<std::string>{"http://a.test/", "about:blank",
                                                            "http://b.test/?q=\xE4\xB8\xAD", "http://c.test/"}));
  EXPECT_EQ(read->tabs.front, 2);
  // Only the owner may read or write the list of open pages. The mask leaves out bits beyond the
  // ordinary permissions.
  EXPECT_EQ(std::filesystem::status(dir / "session").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  record.ended_normally = true;
  ASSERT_TRUE(WriteSessionFile(dir / "session", record, error)) << error;
  EXPECT_TRUE(ReadSessionFile(dir / "session")->ended_normally);

  EXPECT_FALSE(ReadSessionFile(dir / "missing"));
  std::ofstream(dir / "other") << "not a session\ntab http://x/\n";
  EXPECT_FALSE(ReadSessionFile(dir / "other"));
  // A front tab that is not there is the last one.
  const auto clamped = ParseSession("velnor-session 1\nfront 9\ntab http://x/\ntab http://y/\n");
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->tabs.front, 1);
}

// Each blank tab dropped before the front one lowers its index: with front 2 and a blank at 0, the
// front becomes 1. If the front tab itself is blank, the nearest kept tab before it takes over,
// and with no tab left the index is 0.
TEST(SessionFileTest, RestorableTabsLeaveBlankPagesOutAndKeepTheFrontTab) {
  struct Case {
    SessionTabs tabs;
    SessionTabs kept;
  };
  const Case cases[] = {
      {{{"about:blank", "http://a/", "http://b/"}, 2}, {{"http://a/", "http://b/"}, 1}},
      {{{"about:blank", "http://a/", ""}, 2}, {{"http://a/"}, 0}},  // the blank front tab: the one before
      {{{"http://a/", "about:blank", "http://b/"}, 1}, {{"http://a/", "http://b/"}, 0}},
      {{{"about:blank", ""}, 1}, {{}, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(RestorableTabs(c.tabs), c.kept);
}

// A crash makes an offer and a normal close drops one still waiting from an earlier run. With the
// setting on, the last run's tabs reopen at once and nothing is offered, however that run ended.
TEST(SessionFileTest, AStartOffersTheTabsOfACrashAndReopensThemOnlyWhenSetTo) {
  const SessionTabs tabs{{"http://a/", "http://b/"}, 1};
  const SessionTabs older{{"http://old/"}, 0};
  const SessionRecord crashed{tabs, false};
  const SessionRecord closed{tabs, true};
  const SessionRecord crashed_blank{{{"about:blank"}, 0}, false};
  struct Case {
    const char* what;
    std::optional<SessionRecord> last;
    std::optional<SessionTabs> earlier;
    bool reopen_always;
    std::optional<SessionTabs> reopen;
    std::optional<SessionTabs> offer;
  };
  const Case cases[] = {
      {"first start", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {"a normal start shows the home page", closed, std::nullopt, false, std::nullopt, std::nullopt},
      {"an unanswered offer goes after a normal close", closed, older, false, std::nullopt, std::nullopt},
      {"a crash is offered", crashed, std::nullopt, false, std::nullopt, tabs},
      {"a newer crash replaces an older offer", crashed, older, false, std::nullopt, tabs},
      {"a crash with only blank tabs keeps the older offer", crashed_blank, older, false, std::nullopt, older},
      {"the setting reopens after a normal close", closed, std::nullopt, true, tabs, std::nullopt},
      {"the setting reopens after a crash", crashed, std::nullopt, true, tabs, std::nullopt},
  };
  for (const Case& c : cases) {
    const SessionStart start = DecideSessionStart(c.last, c.earlier, c.reopen_always);
    EXPECT_EQ(start.reopen, c.reopen) << c.what;
    EXPECT_EQ(start.offer, c.offer) << c.what;
  }
}

// A back/forward list in the engine's serialised form, from its text form.
std::string History(const std::string& entries, int current = 0, int version = 2) {
  const std::string text =
      "(uint16 " + std::to_string(version) + ", [" + entries + "], @mu " + std::to_string(current) + ")";
  GVariant* state = g_variant_parse(G_VARIANT_TYPE("(qa(s(ssssasmayxx(ii)dm(sa(uaysxmxmds))av)u)mu)"), text.c_str(),
                                    nullptr, nullptr, nullptr);
  // A fatal assertion cannot be used in a function that returns a value, so a bad text is reported
  // here and an empty history returned.
  EXPECT_NE(state, nullptr) << text;
  if (!state) return {};
  g_variant_ref_sink(state);
  // The data belongs to the variant, so it is copied before the reference is released. The length
  // is passed because the bytes include NULs.
  std::string bytes(static_cast<const char*>(g_variant_get_data(state)), g_variant_get_size(state));
  g_variant_unref(state);
  return bytes;
}

// The address goes into quoted text as it is, so it must not contain a single quote.
std::string Entry(const std::string& uri, const std::string& child_frames = "@av []") {
  return "('t', ('" + uri + "', '" + uri + "', '', '', @as [], @may nothing, int64 1, int64 2, (0, 700), 1.0, " +
         "@m(sa(uaysxmxmds)) nothing, " + child_frames + "), uint32 1)";
}

TEST(SessionFileTest, TabsKeepTitlePinAndHistoryAndAnOlderFileStillReads) {
  const std::string history = History(Entry("http://a.test/") + ", " + Entry("https://b.test/"), 1);
  // Details go with tabs by position: the first tab has a title, a pin and a history standing at
  // its second entry, the other has none.
  SessionRecord record{{{"https://b.test/", "http://c.test/"}, 0, {{"B 页", true, history}, {}}}, true};
  const auto read = ParseSession(FormatSession(record));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tabs, record.tabs);

  // A file without details (an older browser's) reads with none.
  const auto older = ParseSession("velnor-session 1\nended-normally 1\nfront 0\ntab http://x/\n");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->tabs.DetailsOf(0), TabDetails{});
  // Details before any tab, or after one that was left out, belong to none.
  const auto stray = ParseSession("velnor-session 1\ntitle x\ntab \npinned 1\ntab http://y/\n");
  ASSERT_TRUE(stray);
  EXPECT_EQ(stray->tabs.addresses, std::vector<std::string>{"http://y/"});
  EXPECT_EQ(stray->tabs.DetailsOf(0), TabDetails{});
}

// The address of each entry and frame counts, and so do the current index and the version. One bad
// address rejects the whole history, not just its own entry.
TEST(SessionFileTest, OnlyAHistoryOfPagesTheBrowserMayOpenAgainIsKept) {
  // A variant gets no type from the tuple around it, so the empty arrays and missing values inside
  // the frame carry their own.
  const std::string script_frame =
      "[<('javascript:1', '', '', '', @as [], @may nothing, int64 1, int64 2, (0, 0), "
      "1.0, @m(sa(uaysxmxmds)) nothing, @av [])>]";
  struct Case {
    const char* what;
    std::string history;
    bool kept;
  };
  const Case cases[] = {
      {"web, file and blank pages",
       History(Entry("http://a/") + ", " + Entry("file:///tmp/x") + ", " + Entry("about:blank"), 2), true},
      {"a script entry", History(Entry("http://a/") + ", " + Entry("javascript:alert(1)")), false},
      {"a data: page", History(Entry("data:text/html,x")), false},
      {"a script in a frame", History(Entry("http://a/", script_frame)), false},
      {"a current entry that is not there", History(Entry("http://a/"), 1), false},
      {"another version of the format", History(Entry("http://a/"), 0, 1), false},
      {"no entries", History("", 0), false},
      {"not the format at all", "\x01\x02\x03garbage", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsReopenableHistory(c.history), c.kept) << c.what;
    const SessionTabs tabs{{"http://a/"}, 0, {{"", false, c.history}}};
    const auto read = ParseSession(FormatSession({tabs, false}));
    ASSERT_TRUE(read);
    // The file applies the same rule: a refused history is gone after the round trip, while the
    // record itself still reads.
    EXPECT_EQ(read->tabs.DetailsOf(0).history.empty(), !c.kept) << c.what;
  }
}

TEST(SessionFileTest, AFileIsReadWithinItsLimitsAndSaysWhatWasWrong) {
  const auto dir = testing::ScratchDir();
  // Index 99999 is the last of the 100000 tabs, but once the list is cut at kSessionTabLimit the
  // front has to move to the last tab kept.
  std::string many = "velnor-session 1\nfront 99999\n";
  for (int i = 0; i < 100000; ++i) many += "tab http://t" + std::to_string(i) + ".test/\n";
  SessionProblem problem = SessionProblem::kNone;
  const auto enormous = ParseSession(many, &problem);
  ASSERT_TRUE(enormous);
  EXPECT_EQ(problem, SessionProblem::kTooManyTabs);
  EXPECT_EQ(enormous->tabs.addresses.size(), kSessionTabLimit);
  EXPECT_EQ(enormous->tabs.front, static_cast<int>(kSessionTabLimit) - 1);

  // A gigabyte that takes no room: only the first part is read.
  std::ofstream(dir / "huge") << "velnor-session 1\ntab http://a.test/\n";
  // Extending the file leaves a hole that reads as zero bytes, and those must not turn into a tab.
  std::filesystem::resize_file(dir / "huge", std::uintmax_t{1} << 30);
  const auto huge = ReadSessionFile(dir / "huge", &problem);
  ASSERT_TRUE(huge);
  EXPECT_EQ(problem, SessionProblem::kTooBig);
  EXPECT_EQ(huge->tabs.addresses, std::vector<std::string>{"http://a.test/"});

  std::ofstream(dir / "damaged") << "velnor-sess\x00ion 1\ntab http://a.test/\n";
  EXPECT_FALSE(ReadSessionFile(dir / "damaged", &problem));
  EXPECT_EQ(problem, SessionProblem::kDamaged);
  // Reading the oversized file again sets problem to something other than kNone, so the check at
  // the end shows that a good read resets it.
  ASSERT_TRUE(ReadSessionFile(dir / "huge", &problem));
  std::ofstream(dir / "fine") << "velnor-session 1\ntab http://a.test/\n";
  ASSERT_TRUE(ReadSessionFile(dir / "fine", &problem));
  EXPECT_EQ(problem, SessionProblem::kNone);
}

}  // namespace
}  // namespace velnor
