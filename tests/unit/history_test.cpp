// The history store and the History folder over it, at a fixed "now":
// periods, sites, pages, names and info tips as the history menu reads them;
// expiry; titles that arrive late; hostile values; a damaged store.
#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "platform/shell_namespace/desktop_folder.h"
#include "platform/shell_namespace/history_folder.h"
#include "shell/ie_utils.h"
#include "tests/unit/scratch_dir.h"
#include "tests/unit/shell_listing.h"

namespace velnor {
namespace {

using namespace platform;
using testing::Names;
using testing::Sorted;
namespace fs = std::filesystem;

// A moment of local time.
TimePoint Local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  // The fields are read in the system's time zone, so the tests place visits by the local calendar
  // that periods are cut by. They must form a valid date, since GLib returns null otherwise. The
  // GDateTime is owned here and released once its Unix seconds are taken.
  GDateTime* local = g_date_time_new_local(year, month, day, hour, minute, second);
  const gint64 seconds = g_date_time_to_unix(local);
  g_date_time_unref(local);
  return TimePoint(std::chrono::seconds(seconds));
}

// Wednesday 15 May 2024, 15:00.
const TimePoint kNow = Local(2024, 5, 15, 15);

// Gives each test an empty store in its own directory. Visits go in through RecordVisit and come
// out through HistoryFolder, whose levels are periods, then sites, then pages; Open steps down one
// level by display name. The store is shared between the fixture and the folders made from it, so
// visits recorded later are seen by folders opened afterwards.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = velnor::testing::ScratchDir();
    store_ = std::make_shared<HistoryStore>(dir_ / "history.sqlite");
    // Fatal, so a store that did not open stops the test before any visit is recorded.
    ASSERT_TRUE(store_->Usable());
  }
  HistorySource Source() const {
    // The clock always answers kNow, so period names do not depend on the day the tests run.
    return HistorySource{store_, [] { return kNow; }};
  }
  RefPtr<IShellFolder> Top() const { return MakeRef<HistoryFolder>(Source()); }
  // The folder of the named item of `parent`.
  static RefPtr<IShellFolder> Open(IShellFolder& parent, const std::string& name) {
    // The item is bound by the same folder that listed it, and the first match wins. A name that
    // is not there records a failure and gives null.
    for (const PidlPtr& item : parent.EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS))
      if (GetDisplayName(&parent, item.get()) == name) return parent.BindToObject(item.get());
    ADD_FAILURE() << "no folder " << name;
    return nullptr;
  }

  fs::path dir_;
  std::shared_ptr<HistoryStore> store_;
};

TEST_F(HistoryTest, PeriodsNewestFirstWithoutEmptyOnes) {
  // Recorded newest first with both edges of a period covered. With now on Wednesday 15 May the
  // week begins on Monday the 13th at 00:00:00, so a visit one second earlier belongs to last
  // week, which runs from the 6th to the 12th.
  store_->RecordVisit("http://today.example/", "t", Local(2024, 5, 15, 9));
  store_->RecordVisit("http://later-today.example/", "t", Local(2024, 5, 15, 14));
  store_->RecordVisit("http://tuesday.example/", "t", Local(2024, 5, 14, 23, 59, 59));
  store_->RecordVisit("http://monday.example/", "t", Local(2024, 5, 13, 0, 0, 0));          // the week's first moment
  store_->RecordVisit("http://last-sunday.example/", "t", Local(2024, 5, 12, 23, 59, 59));  // last week's last
  store_->RecordVisit("http://last-week.example/", "t", Local(2024, 5, 6, 0, 0, 0));
  // 1 May lies in the week from 29 April, two weeks back; 24 April in the week from the 22nd,
  // three back; 10 April in the week from the 8th, five back. Nothing falls in the week from 15
  // April, so no entry for four weeks appears.
  store_->RecordVisit("http://two-weeks.example/", "t", Local(2024, 5, 1, 12));
  store_->RecordVisit("http://three-weeks.example/", "t", Local(2024, 4, 24, 12));
  store_->RecordVisit("http://five-weeks.example/", "t", Local(2024, 4, 10, 12));

  RefPtr<IShellFolder> top = Top();
  const auto periods = top->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
  EXPECT_EQ(Names(*top, periods),
            (std::vector<std::string>{"今天", "星期二", "星期一", "上周", "2 周之前", "3 周之前", "5 周之前"}));
  // Sorting must give the same order as listing, since names such as these would not come out by
  // time if sorted as text.
  EXPECT_EQ(Names(*top, Sorted(*top, SHCONTF_FOLDERS)), Names(*top, periods)) << "CompareIDs keeps that order";
  for (const PidlPtr& period : periods) EXPECT_TRUE(IsFolderItem(top.get(), period.get()));

  // The folder is opened twice, once to sort its items and once to name them, which works because
  // an item carries its own data and is not tied to the object that listed it.
  auto hosts_in = [&](const std::string& period) {
    return Names(*Open(*top, period), Sorted(*Open(*top, period), SHCONTF_FOLDERS));
  };
  EXPECT_EQ(hosts_in("今天"), (std::vector<std::string>{"later-today.example", "today.example"}));
  EXPECT_EQ(hosts_in("星期一"), std::vector<std::string>{"monday.example"});
  // Both the first and the last second of last week are in here.
  EXPECT_EQ(hosts_in("上周"), (std::vector<std::string>{"last-sunday.example", "last-week.example"}));
  EXPECT_EQ(hosts_in("5 周之前"), std::vector<std::string>{"five-weeks.example"});
}

TEST_F(HistoryTest, SundayIsTheLastDayOfTheWeek) {
  // 19 May 2024 is a Sunday and closes the week that began on the 13th. If weeks began on Sunday,
  // the Saturday and Monday visits would land in last week instead.
  const TimePoint sunday_evening = Local(2024, 5, 19, 20);
  store_->RecordVisit("http://sunday/", "", Local(2024, 5, 19, 8));
  store_->RecordVisit("http://saturday/", "", Local(2024, 5, 18, 8));
  store_->RecordVisit("http://monday/", "", Local(2024, 5, 13, 8));
  store_->RecordVisit("http://last-sunday/", "", Local(2024, 5, 12, 8));
  // Built directly and not through Top(), because this test needs a different clock.
  auto top = MakeRef<HistoryFolder>(HistorySource{store_, [&] { return sunday_evening; }});
  EXPECT_EQ(Names(*top, top->EnumObjects(SHCONTF_FOLDERS)),
            (std::vector<std::string>{"今天", "星期六", "星期一", "上周"}));
}

TEST_F(HistoryTest, SitesHoldOnePagePerAddressNamedByTitle) {
  // The same address is visited twice with different titles; one entry must remain, under the
  // later title.
  store_->RecordVisit("http://Example.com/a", "Old title", Local(2024, 5, 15, 8));
  store_->RecordVisit("http://Example.com/a", "页面 A", Local(2024, 5, 15, 10));
  store_->RecordVisit("https://example.com/b", "", Local(2024, 5, 15, 11));
  // A title of blanks counts as no title. The port is not part of the site, so this page is listed
  // with the others of example.com.
  store_->RecordVisit("https://example.com:8443/c", "  ", Local(2024, 5, 15, 11));
  store_->RecordVisit("http://other.org/", "Other", Local(2024, 5, 15, 12));
  // A file address has no host and goes under the local computer's entry.
  store_->RecordVisit("file:///home/user/page.html", "Local page", Local(2024, 5, 15, 13));
  store_->RecordVisit("http://example.com/a", "Monday's", Local(2024, 5, 13, 13));

  RefPtr<IShellFolder> today = Open(*Top(), "今天");
  const auto sites = Sorted(*today, SHCONTF_FOLDERS);
  EXPECT_EQ(Names(*today, sites), (std::vector<std::string>{"example.com", "other.org", "我的电脑"}));
  EXPECT_EQ(GetParsingName(today.get(), sites[0].get()), "example.com");

  RefPtr<IShellFolder> example = Open(*today, "example.com");
  // Asking a site for folders only must give nothing, or the menu would draw pages as submenus.
  EXPECT_TRUE(example->EnumObjects(SHCONTF_FOLDERS).empty()) << "pages are not folders";
  const auto pages = Sorted(*example, SHCONTF_NONFOLDERS);
  EXPECT_EQ(Names(*example, pages),
            (std::vector<std::string>{"https://example.com/b", "https://example.com:8443/c", "页面 A"}))
      << "one entry per address, its newest title; the address when there is no title";
  // Borrowed from the list above, so it is valid only while pages exists. Index 2 is the titled
  // page, because the two addresses sort before the Chinese title.
  const LPCITEMIDLIST page_a = pages[2].get();
  EXPECT_FALSE(IsFolderItem(example.get(), page_a));
  // The address keeps the capital letter it was recorded with, although its site is listed in
  // lower case.
  EXPECT_EQ(GetParsingName(example.get(), page_a), "http://Example.com/a");
  EXPECT_EQ(GetInfoTipTail(example.get(), page_a), "http://Example.com/a");
  RefPtr<IQueryInfo> tip = example->GetInfoTipObject(page_a);
  ASSERT_TRUE(tip);
  // The tip is the title, a line break and the address. GetInfoTipTail gives the part after the
  // break, which is how the address is recovered from a tip.
  EXPECT_EQ(tip->GetInfoTip(0), "页面 A\nhttp://Example.com/a");
  EXPECT_EQ(GetInfoTipTail(example.get(), pages[0].get()), "https://example.com/b");
  EXPECT_GE(GetSmallIconIndex(page_a), 0);
  // A site and a page must be distinguishable by their icons.
  EXPECT_NE(GetSmallIconIndex(page_a), GetSmallIconIndex(sites[0].get()));

  RefPtr<IShellFolder> local = Open(*today, "我的电脑");
  EXPECT_EQ(Names(*local, local->EnumObjects(SHCONTF_NONFOLDERS)), std::vector<std::string>{"Local page"});

  RefPtr<IShellFolder> monday = Open(*Open(*Top(), "星期一"), "example.com");
  EXPECT_EQ(Names(*monday, monday->EnumObjects(SHCONTF_NONFOLDERS)), std::vector<std::string>{"Monday's"})
      << "the same address in another period is listed there too";
}

TEST_F(HistoryTest, TheDesktopBindsAbsoluteHistoryLists) {
  store_->RecordVisit("http://deep.example/page", "Deep", Local(2024, 5, 15, 9));
  // The desktop is given the fixture's source, so it reads the scratch store at the fixed time and
  // not the user's history.
  auto desktop = MakeRef<DesktopFolder>(Source());
  PidlPtr history = SHGetSpecialFolderLocation(CSIDL_HISTORY);
  RefPtr<IShellFolder> top = desktop->BindToObject(history.get());
  auto periods = top->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
  ASSERT_EQ(periods.size(), 1u);
  // Each level is reached by joining the relative item to the absolute list so far and binding the
  // result from the desktop again: history, period, site, page.
  PidlPtr period = PidlConcat(history.get(), periods[0].get());
  auto sites = desktop->BindToObject(period.get())->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  ASSERT_EQ(sites.size(), 1u);
  PidlPtr site = PidlConcat(period.get(), sites[0].get());
  RefPtr<IShellFolder> site_folder = desktop->BindToObject(site.get());
  auto pages = site_folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(GetInfoTipTail(site_folder.get(), pages[0].get()), "http://deep.example/page");

  PidlPtr page = PidlConcat(site.get(), pages[0].get());
  EXPECT_THROW(desktop->BindToObject(page.get()), ShellError) << "a page is not a folder";
  // Both items are valid in themselves, but a site directly under History skips the period level,
  // so the desktop must check the order of kinds.
  PidlPtr site_then_period = PidlConcat(history.get(), sites[0].get());
  EXPECT_THROW(desktop->BindToObject(site_then_period.get()), ShellError);
}

TEST_F(HistoryTest, ExpiryKeepsWholeDays) {
  // One second apart, on either side of a midnight. Counting back from 15 May, the 25th of April
  // is 20 days ago and is kept whole, though its first moment is more than 20 times 24 hours
  // before 15:00; the 24th is dropped.
  store_->RecordVisit("http://21-days/", "", Local(2024, 4, 24, 23, 59, 59));
  store_->RecordVisit("http://20-days/", "", Local(2024, 4, 25, 0, 0, 0));
  store_->RecordVisit("http://today/", "", Local(2024, 5, 15, 1));
  store_->ExpireOlderThan(browser_settings::kDefaultHistoryDays, kNow);
  EXPECT_EQ(store_->VisitCount(), 2);
  // The range ends on 1 May, so it shows the surviving old visit without today's.
  EXPECT_EQ(store_->HostsBetween(0, ToMicroseconds(Local(2024, 5, 1, 0))), std::vector<std::string>{"20-days"});
  // Zero days still keeps today: the visit at 01:00 stays although it is 14 hours old.
  store_->ExpireOlderThan(0, kNow);
  EXPECT_EQ(store_->HostsBetween(0, ToMicroseconds(kNow)), std::vector<std::string>{"today"});
  EXPECT_TRUE(store_->DeleteAll());
  EXPECT_EQ(store_->VisitCount(), 0);
  EXPECT_TRUE(Top()->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS).empty());
}

TEST_F(HistoryTest, EveryChangeIsCountedSoAReaderCanTellItIsBehind) {
  std::uint64_t seen = store_->ChangeCount();
  // Reports whether the count grew since the last call and then moves the mark, so each check
  // covers only the steps between two calls.
  const auto changed = [&] {
    const bool grew = store_->ChangeCount() > seen;
    seen = store_->ChangeCount();
    return grew;
  };
  store_->RecordVisit("http://a.example/", "a", kNow);
  EXPECT_TRUE(changed()) << "a visit";
  store_->UpdateTitle("http://a.example/", "A");
  EXPECT_TRUE(changed()) << "a late title";
  // An address that is not worth recording must leave the count alone, or readers would reload for
  // nothing.
  store_->RecordVisit("about:blank", "", kNow);
  EXPECT_FALSE(changed()) << "nothing recorded";
  // The only visit is from kNow itself, so a limit of 20 days removes nothing.
  store_->ExpireOlderThan(20, kNow);
  EXPECT_FALSE(changed()) << "nothing expired";
  // With the clock 48 hours later the cut falls at the start of 17 May, and the visit of the 15th
  // expires.
  store_->ExpireOlderThan(0, kNow + std::chrono::hours(48));
  EXPECT_TRUE(changed()) << "an expiry";
  store_->RecordVisit("http://b.example/", "b", kNow);
  // Called only to move the mark past the visit just recorded, so that the next check measures the
  // deletion alone. The visit is needed to give DeleteAll something to delete.
  changed();
  EXPECT_TRUE(store_->DeleteAll());
  EXPECT_TRUE(changed()) << "a deletion";
}

TEST_F(HistoryTest, LateTitlesGoToTheLatestVisitOnly) {
  store_->RecordVisit("http://page/", "", Local(2024, 5, 14, 9));
  store_->RecordVisit("http://page/", "", Local(2024, 5, 15, 9));
  // Both visits have an empty title, so a title written to every visit of the address would also
  // change Tuesday's entry, which must still show the address.
  store_->UpdateTitle("http://page/", "Arrived late");
  // An unknown address changes nothing and creates no visit, as the final count of 2 confirms.
  store_->UpdateTitle("http://never-visited/", "Nothing to update");
  auto names_on = [&](const std::string& period) {
    RefPtr<IShellFolder> site = Open(*Open(*Top(), period), "page");
    return Names(*site, site->EnumObjects(SHCONTF_NONFOLDERS));
  };
  EXPECT_EQ(names_on("今天"), std::vector<std::string>{"Arrived late"});
  EXPECT_EQ(names_on("星期二"), std::vector<std::string>{"http://page/"});
  EXPECT_EQ(store_->VisitCount(), 2);
}

TEST_F(HistoryTest, ValuesAreStoredVerbatimAndTitlesCannotForgeAnInfoTip) {
  // Quotes, a semicolon and a comment mark would break a statement assembled from text. Reading
  // back the same strings shows that they were handled as plain values.
  const std::string url = "http://quotes.example/?q=it's+\"quoted\";--";
  const std::string title = "O'Brien's \"page\"; DROP TABLE visits;--";
  store_->RecordVisit(url, title, Local(2024, 5, 15, 9));
  // A tip separates title and address by a line break, so a break kept in the title would let the
  // page put its own address where the tail is read. The break is turned into a blank instead.
  store_->RecordVisit("http://lines.example/", "Title\nhttp://forged.example/", Local(2024, 5, 15, 9));

  RefPtr<IShellFolder> today = Open(*Top(), "今天");
  RefPtr<IShellFolder> quotes = Open(*today, "quotes.example");
  auto pages = quotes->EnumObjects(SHCONTF_NONFOLDERS);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(GetDisplayName(quotes.get(), pages[0].get()), title);
  EXPECT_EQ(GetParsingName(quotes.get(), pages[0].get()), url);

  RefPtr<IShellFolder> lines = Open(*today, "lines.example");
  auto forged = lines->EnumObjects(SHCONTF_NONFOLDERS);
  ASSERT_EQ(forged.size(), 1u);
  EXPECT_EQ(GetInfoTipTail(lines.get(), forged[0].get()), "http://lines.example/");
  EXPECT_EQ(GetDisplayName(lines.get(), forged[0].get()), "Title http://forged.example/");
}

TEST_F(HistoryTest, OnlyPagesWorthRememberingAreRecorded) {
  // The schemes are matched without regard to case, and an address holding a control character is
  // refused outright, not cleaned.
  for (const char* url : {"", "about:blank", "ABOUT:blank", "data:text/html,<p>", "javascript:void(0)",
                          "blob:http://x/1", "http://x/\n", "http://x/\x01"})
    store_->RecordVisit(url, "t", kNow);
  store_->RecordVisit("http://x/" + std::string(HistoryStore::kMaxUrlBytes, 'a'), "t", kNow);
  EXPECT_EQ(store_->VisitCount(), 0);

  // The letters fill the limit exactly and the three-byte character starts just past it, so it has
  // to go as a whole.
  store_->RecordVisit("http://x/", std::string(HistoryStore::kMaxTitleBytes, 'a') + "页", kNow);
  RefPtr<IShellFolder> site = Open(*Open(*Top(), "今天"), "x");
  auto pages = site->EnumObjects(SHCONTF_NONFOLDERS);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(GetDisplayName(site.get(), pages[0].get()), std::string(HistoryStore::kMaxTitleBytes, 'a'))
      << "a long title is cut, never inside a character";
}

TEST(HistoryStoreHosts, HostsAreLowerCaseWithoutPortOrUser) {
  // The user part, the port, the path and the letter case all go, so different spellings of one
  // site share an entry.
  EXPECT_EQ(HistoryStore::HostOf("HTTP://User:pw@WWW.Example.COM:8080/x?y#z"), "www.example.com");
  // The brackets belong to the address syntax and not to the host, and the colons inside must not
  // be taken for a port.
  EXPECT_EQ(HistoryStore::HostOf("https://[::1]:443/"), "::1");
  EXPECT_EQ(HistoryStore::HostOf("file:///home/user/a.html"), "");
  // A file address gives no host even when it names a server, so all files are grouped together.
  EXPECT_EQ(HistoryStore::HostOf("FILE://server/share"), "");
  EXPECT_EQ(HistoryStore::HostOf("not a url"), "");
}

std::string FileBytes(const fs::path& file) {
  // Binary, so that a byte-for-byte comparison is meaningful. A file that cannot be opened gives
  // an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A store of many pages, closed, as bytes.
std::string WholeStoreBytes(const fs::path& dir) {
  const fs::path file = dir / "whole.sqlite";
  {
    // The inner block closes the store before the file is read. SQLite moves the write-ahead log
    // into the main file when the last connection closes; read earlier, the bytes could lack most
    // of the visits.
    HistoryStore store(file);
    for (int i = 0; i < 800; ++i)
      store.RecordVisit("http://site" + std::to_string(i) + ".example/", std::string(200, 't'), kNow);
  }
  return FileBytes(file);
}

TEST(HistoryStoreDamage, ADamagedStoreIsMovedAsideToldOnceAndANewOneWorks) {
  const fs::path dir = velnor::testing::ScratchDir();
  const std::string whole = WholeStoreBytes(dir);
  // 800 visits with 200-byte titles come to over 160,000 bytes. The damage below needs a file of
  // many pages, or it would hit nothing that matters.
  ASSERT_GT(whole.size(), 64u * 1024);
  std::string corrupt_pages = whole;  // the header and the schema whole, the tables not
  // Bytes from 8192 up to the last 8192 are overwritten with a repeating pattern, the low byte of
  // 7 times the position. The start stays readable, so the file looks valid until its tables are
  // used.
  for (std::size_t at = 8192; at + 8192 < corrupt_pages.size(); ++at) corrupt_pages[at] = static_cast<char>(at * 7);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"garbage", "This is not a database.\n" + std::string(5000, '\x5A')},
      {"truncated", whole.substr(0, whole.size() / 3)},
      {"a valid header over corrupt pages", corrupt_pages},
  };
  for (const auto& damage : cases) {
    SCOPED_TRACE(damage.what);
    // A folder for each kind of damage keeps the renamed files of one case out of the search of
    // the next.
    const fs::path folder = dir / damage.what;
    fs::create_directories(folder);
    const fs::path file = folder / "history.sqlite";
    std::ofstream(file, std::ios::binary) << damage.bytes;

    std::vector<std::pair<HistoryStore::Problem, std::string>> told;
    // Both stores below report into the same list, which is declared before them and so outlives
    // them.
    const auto listen = [&](HistoryStore::Problem problem, const std::string& text) {
      told.emplace_back(problem, text);
    };
    ::testing::internal::CaptureStderr();
    {
      HistoryStore store(file);
      // The listener can be set only once the store exists. Damage already found by the
      // constructor must therefore be kept and passed on here, or the list would stay empty.
      store.SetProblemListener(listen);
      // Damage found when opening, or by the first write: either way the
      // visit lands in the new store.
      EXPECT_TRUE(store.RecordVisit("http://after.example/", "after", kNow));
      // One visit only: nothing from the damaged file is carried over.
      EXPECT_EQ(store.VisitCount(), 1);
      EXPECT_EQ(store.Suggest("after", 5).size(), 1u);
    }
    ::testing::internal::GetCapturedStderr();

    // Kept beside the new store, byte for byte.
    std::vector<fs::path> aside;
    // SQLite's "-wal" and "-shm" companions may be moved along with the database, so they are
    // skipped and only the database itself is counted.
    for (const auto& entry : fs::directory_iterator(folder))
      if (const std::string name = entry.path().filename().string();
          name.starts_with("history.sqlite.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the contents of
    // both files.
    EXPECT_TRUE(FileBytes(aside[0]) == damage.bytes) << "the damaged file was changed";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, HistoryStore::Problem::MovedAside);
    EXPECT_EQ(told[0].second, "浏览历史记录文件已损坏，无法读取。已将它改名为“" + aside[0].filename().string() +
                                  "”保留在原文件夹中，并开始记录新的浏览历史。");

    // The next start finds the new store and has nothing to say.
    told.clear();
    // The file now in place is the new store, so the visit is found again and no second message is
    // sent.
    HistoryStore next(file);
    next.SetProblemListener(listen);
    EXPECT_TRUE(next.Usable());
    EXPECT_EQ(next.VisitCount(), 1);
    EXPECT_TRUE(told.empty()) << told[0].second;
  }
}

TEST_F(HistoryTest, TheLogIsCopiedIntoTheDatabaseBesideTheWritesAndNothingIsLost) {
  const fs::path file = dir_ / "history.sqlite";
  // Measured before the visits, because an empty store already has some size.
  const auto size_before = fs::file_size(file);
  // Enough visits to fill the write-ahead log past the size that starts a copy.
  const std::string title(400, 't');
  // 3000 titles of 400 bytes are about 1.2 MB, well above the 512 KB of growth asked for below.
  for (int i = 0; i < 3000; ++i) store_->RecordVisit("http://site" + std::to_string(i) + ".example/page", title, kNow);
  // The copy runs beside the writes, so the size is certain only after waiting for it.
  store_->WaitForCheckpoint();
  EXPECT_GT(fs::file_size(file), size_before + 512 * 1024) << "the visits reached the database file itself";
  // Another reader sees every visit while the store is still open.
  HistoryStore reader(file);
  EXPECT_EQ(reader.VisitCount(), 3000);
}

TEST_F(HistoryTest, SuggestionsHoldEveryTypedWordAndTheMostVisitedRecentPagesComeFirst) {
  const auto days_ago = [](int days) { return kNow - std::chrono::hours(24 * days); };
  store_->RecordVisit("http://news.example/today", "今日新闻 Headlines", days_ago(0));
  // Ten visits to one page, to set frequency against the single more recent visit above.
  for (int i = 0; i < 10; ++i) store_->RecordVisit("http://news.example/often", "Old news, often read", days_ago(5));
  store_->RecordVisit("http://news.example/stale", "Stale news", days_ago(15));
  // The two shop addresses differ in the characters that SQL's LIKE treats as wildcards.
  // Unescaped, "100%_" would match both of them.
  store_->RecordVisit("http://shop.example/100%_sale", "Sale", days_ago(1));
  store_->RecordVisit("http://shop.example/100x-sale", "Other sale", days_ago(1));
  store_->RecordVisit("http://docs.example/a", "", days_ago(2));
  // The page was recorded without a title, so finding it by "late title" shows that later titles
  // reach the suggestions as well.
  store_->UpdateTitle("http://docs.example/a", "Manual (late title)");
  // Keeps only the addresses, in the order given, so that the checks compare ranking as well as
  // matching.
  const auto urls = [&](std::string_view typed, int limit = 8) {
    std::vector<std::string> found;
    for (const auto& suggestion : store_->Suggest(typed, limit)) found.push_back(suggestion.url);
    return found;
  };
  using List = std::vector<std::string>;
  // Ten visits five days ago beat one today; both beat one fifteen days ago.
  EXPECT_EQ(urls("news"),
            (List{"http://news.example/often", "http://news.example/today", "http://news.example/stale"}));
  // The words may match in different places: "news" is in the address and "Headlines" in the
  // title. The page read often has no headlines, so it drops out.
  EXPECT_EQ(urls("NEWS headLINES"), List{"http://news.example/today"});  // every word, any case
  EXPECT_EQ(urls("新闻"), List{"http://news.example/today"});
  // Extra blanks between and around words are ignored.
  EXPECT_EQ(urls("  news   often "), List{"http://news.example/often"});
  EXPECT_EQ(urls("100%_"), List{"http://shop.example/100%_sale"});  // % and _ are themselves
  EXPECT_EQ(urls("late title"), List{"http://docs.example/a"});
  EXPECT_EQ(urls("news", 2).size(), 2u);
  EXPECT_TRUE(urls("nothing-like-this").empty());
  // Only blanks means no words, which must give nothing and not every page.
  EXPECT_TRUE(urls("   ").empty());
  const auto first = store_->Suggest("manual", 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].title, "Manual (late title)");

  // Expiry and deleting take the pages with their visits.
  store_->ExpireOlderThan(10, kNow);
  // The stale page, 15 days old, is past the limit of 10; the one from five days ago stays.
  EXPECT_EQ(urls("news"), (List{"http://news.example/often", "http://news.example/today"}));
  ASSERT_TRUE(store_->DeleteAll());
  EXPECT_TRUE(urls("news").empty());
}

TEST_F(HistoryTest, RareWordsAreFoundBeyondTheBestScoredPagesAndOlderStoresGetSuggestionsToo) {
  // Many better-scored pages first, then the one rare page.
  for (int i = 0; i < 3500; ++i) store_->RecordVisit("http://common.example/" + std::to_string(i), "common page", kNow);
  // One visit nine days ago ranks below 3500 pages visited now. A search that looked only at the
  // best-scored pages would miss it, so the whole set must be searched when those give too little.
  store_->RecordVisit("http://rare.example/zebra", "斑马 zebra", kNow - std::chrono::hours(24 * 9));
  EXPECT_EQ(store_->Suggest("zebra", 8),
            (std::vector<HistoryStore::Suggestion>{{"http://rare.example/zebra", "斑马 zebra"}}));
  EXPECT_EQ(store_->Suggest("common", 8).size(), 8u);

  // A store written before suggestions existed: its visits become pages.
  const fs::path old_file = dir_ / "old.sqlite";
  {
    // The old layout is written with plain SQLite, because a HistoryStore would create the present
    // one. It has a visits table, version 1 and no pages for suggestions.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old_file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE visits (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL "
                           "DEFAULT '', visit_time INTEGER NOT NULL, host TEXT NOT NULL);"
                           "INSERT INTO visits (url, title, visit_time, host) VALUES "
                           "('http://old.example/', 'Old title', 1, 'old.example'),"
                           "('http://old.example/', 'Newer title', 2, 'old.example');"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed first, so that the store opens a finished file with no other connection on it.
    sqlite3_close(db);
  }
  HistoryStore old_store(old_file);
  ASSERT_TRUE(old_store.Usable());
  // The two visits share an address and become one page with the title of the later one, time 2
  // over time 1. They are still found although their times lie at the very start of 1970.
  EXPECT_EQ(old_store.Suggest("old", 8),
            (std::vector<HistoryStore::Suggestion>{{"http://old.example/", "Newer title"}}));
  // The upgrade adds pages and leaves the visits as they were.
  EXPECT_EQ(old_store.VisitCount(), 2);
}

}  // namespace
}  // namespace velnor
