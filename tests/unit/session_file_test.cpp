// The open tabs kept in the profile: the file format, and what a start does
// with the tabs of the run before.
#include "platform/profile/session_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

TEST(SessionFileTest, TabsSurviveTheFileAndAnythingThatCouldBreakALineIsLeftOut) {
  const auto dir = testing::ScratchDir();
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
      {{{"velnor://newtab/", "http://a/", "velnor://newtab/"}, 2}, {{"http://a/"}, 0}},  // the new-tab page too
  };
  for (const Case& c : cases) EXPECT_EQ(RestorableTabs(c.tabs), c.kept);
}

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

}  // namespace
}  // namespace velnor
