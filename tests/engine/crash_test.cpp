// A page whose web process goes away (killed, crashed, ended by the engine
// for its memory) says so in its own tabs only and loads again on request;
// a network process that goes away costs the loads under way, not the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/profile/history_store.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/processes.h"
#include "webbrowser/web_context.h"

namespace velnor::testing {
namespace {

constexpr const char* kCrashTitle = "网页已停止运行";
constexpr const char* kReusedProcess = "the engine reused a web process of an earlier test in this process";

class CrashTest : public MainWindowTest {
 protected:
  // The same server under another host name: a site of its own, so its tab
  // gets a web process of its own.
  std::string OtherSite(const std::string& path) { return "http://localhost:" + std::to_string(server.Port()) + path; }

  TWebbrowser* OpenAndWait(const std::string& url) {
    TWebbrowser* tab = Window().OpenTab(url, "")->Browser();
    WaitIdle(tab, "the page " + url);
    return tab;
  }

  // Opens `url` in a new tab and returns the web process that started for it.
  pid_t OpenInNewProcess(const std::string& url, TWebbrowser*& tab) {
    const auto before = DescendantsNamed(kWebProcessName);
    tab = OpenAndWait(url);
    return NewProcess(before);
  }

  // The one web process started since `before`; 0 when the engine reused a
  // process it kept from an earlier test in this test process.
  static pid_t NewProcess(const std::set<pid_t>& before) {
    const auto after = DescendantsNamed(kWebProcessName);
    std::vector<pid_t> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
    EXPECT_LE(started.size(), 1u) << "web processes that started";
    return started.size() == 1 ? started.front() : 0;
  }

  bool WaitForCrashPage(TWebbrowser* tab) {
    return RunUntil(
        [&] { return tab->ShowsCrashPage() && !tab->Busy() && Evaluate(tab, "document.title") == kCrashTitle; },
        "the crash page");
  }

  // The middle of the page's element `id` on the screen.
  ScreenPoint OnElement(TWebbrowser* tab, const std::string& id) {
    const std::string at = Evaluate(tab,
                                    "(r => Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / "
                                    "2))(document.getElementById('" +
                                        id + "').getBoundingClientRect())");
    const auto comma = at.find(',');
    EXPECT_NE(comma, std::string::npos) << "no element " << id;
    if (comma == std::string::npos) return {};
    return OnScreen(GTK_WIDGET(tab->View()), std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1)));
  }

  static std::int64_t Visits() {
    auto store = platform::HistoryStore::Default();
    return store ? store->VisitCount() : -1;
  }
};

TEST_F(CrashTest, AKilledWebProcessShowsTheCrashPageInItsTabsOnlyAndClickingItsButtonReloads) {
  Start();
  TWebbrowser* other = OpenAndWait(server.Url("/title?t=other"));
  const std::string address = OtherSite("/title?t=victim");
  TWebbrowser* victim = nullptr;
  const pid_t process = OpenInNewProcess(address, victim);
  if (process == 0) GTEST_SKIP() << kReusedProcess;
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(RunUntil([&] { return !store->Suggest("victim", 1).empty(); }, "the victim's visit"));
  const std::int64_t visits = Visits();
  const std::string other_caption = TabCaption(1);

  ASSERT_TRUE(KillProcess(process));
  ASSERT_TRUE(WaitForCrashPage(victim));
  EXPECT_EQ(Evaluate(victim, "document.querySelector('h1').textContent"), kCrashTitle);
  EXPECT_EQ(Evaluate(victim, "document.getElementById('reload').textContent"), "重新加载");
  EXPECT_NE(Evaluate(victim, "document.body.textContent").find(address), std::string::npos);
  EXPECT_EQ(victim->LocationURL(), address);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), address);
  EXPECT_EQ(TabCaption(2), std::string(kCrashTitle) + "   ");
  EXPECT_EQ(Visits(), visits);  // the crash page is no visit

  // The other tab never noticed, and still loads pages.
  EXPECT_FALSE(other->ShowsCrashPage());
  EXPECT_EQ(TabCaption(1), other_caption);
  EXPECT_EQ(Evaluate(other, "document.title"), "other");
  other->Navigate(server.Url("/title?t=after"));
  ASSERT_TRUE(WaitIdle(other, "a page after the crash"));
  EXPECT_EQ(Evaluate(other, "document.title"), "after");

  Click(OnElement(victim, "reload"));
  ASSERT_TRUE(RunUntil([&] { return !victim->ShowsCrashPage() && !victim->Busy() && victim->Document(); },
                       "the page to load again"));
  EXPECT_EQ(Evaluate(victim, "document.title"), "victim");
  EXPECT_EQ(victim->LocationURL(), address);
  EXPECT_EQ(TabCaption(2), "victim   ");
}

TEST_F(CrashTest, ACrashedBackgroundTabReloadsWhenItsTabIsClickedUnlessItCrashedTwiceWithinAMinute) {
  Start();
  OpenAndWait(server.Url("/title?t=other"));  // takes over the home page's process
  const std::string address = OtherSite("/title?t=victim");
  TWebbrowser* victim = nullptr;
  pid_t process = OpenInNewProcess(address, victim);
  if (process == 0) GTEST_SKIP() << kReusedProcess;
  ClickTab(1);

  // The crash page, and the page after it, run in a process started since the kill.
  const auto before = DescendantsNamed(kWebProcessName);
  ASSERT_TRUE(KillProcess(process));
  ASSERT_TRUE(WaitForCrashPage(victim));
  const int loads = server.Hits("/title");
  // Its tab clicked, the tab loads its page by itself.
  ClickTab(2);
  ASSERT_TRUE(RunUntil([&] { return !victim->ShowsCrashPage() && !victim->Busy() && victim->Document(); },
                       "the page to load again when shown"));
  EXPECT_EQ(server.Hits("/title"), loads + 1);
  EXPECT_EQ(Evaluate(victim, "document.title"), "victim");
  process = NewProcess(before);
  if (process == 0) GTEST_SKIP() << "the reloaded page's process is not known";

  // The second crash within a minute waits for the person.
  ClickTab(1);
  ASSERT_TRUE(KillProcess(process));
  ASSERT_TRUE(WaitForCrashPage(victim));
  ClickTab(2);
  EXPECT_EQ(Window().CurrentBrowser(), victim);
  EXPECT_TRUE(victim->get_mapped());
  EXPECT_FALSE(victim->Busy());
  EXPECT_EQ(Evaluate(victim, "document.title"), kCrashTitle);  // a round trip to the page
  EXPECT_EQ(server.Hits("/title"), loads + 1);
  // The person still can, with the refresh button.
  Click(Window().BtnRefresh);
  ASSERT_TRUE(RunUntil([&] { return !victim->ShowsCrashPage() && !victim->Busy(); }, "the user's reload"));
  EXPECT_EQ(Evaluate(victim, "document.title"), "victim");
}

TEST_F(CrashTest, APageThatAllocatesWithoutEndIsEndedByTheMemoryLimit) {
  // A low limit, so that the page's allocation stays small; its process
  // ends above WebProcessMemoryEndFactor() times it, at the next look.
  constexpr unsigned kLimitMiB = 200;
  constexpr double kCheckSeconds = 2.0;
  if (!SetWebProcessMemoryLimit(kLimitMiB, kCheckSeconds))
    GTEST_SKIP() << "an earlier test in this process started the engine";
  const int end_mib = static_cast<int>(kLimitMiB * WebProcessMemoryEndFactor());
  // 16 MiB more, touched, every 20 ms, up to twice where the process ends.
  server.AddPage("/hungry",
                 "<title>hungry</title><script>const kept = []; const grow = () => {"
                 " if (kept.length * 16 >= " +
                     std::to_string(2 * end_mib) +
                     ") return;"
                     " kept.push(new Uint8Array(16 << 20).fill(7)); setTimeout(grow, 20); }; grow();</script>");
  Start();
  TWebbrowser* other = OpenAndWait(server.Url("/title?t=other"));
  TWebbrowser* hungry = Window().OpenTab(OtherSite("/hungry"), "")->Browser();
  ASSERT_TRUE(WaitForCrashPage(hungry));
  EXPECT_NE(Evaluate(hungry, "document.body.textContent").find("内存"), std::string::npos);
  EXPECT_EQ(hungry->LocationURL(), OtherSite("/hungry"));
  EXPECT_FALSE(other->ShowsCrashPage());
  other->Navigate(server.Url("/title?t=after"));
  ASSERT_TRUE(WaitIdle(other, "a page after the memory limit"));
  EXPECT_EQ(Evaluate(other, "document.title"), "after");
}

// Loads under way when the network process goes fail to the error page
// with its retry button, as in other browsers; the next load starts a new
// network process.
TEST_F(CrashTest, AKilledNetworkProcessFailsTheLoadsUnderWayAndTheNextLoadWorks) {
  Start();
  TWebbrowser* tab = OpenAndWait(server.Url("/title?t=first"));
  const auto network = DescendantsNamed(kNetworkProcessName);
  ASSERT_FALSE(network.empty());
  const std::string slow = server.Url("/slow?ms=30000&t=slow");
  tab->Navigate(slow);
  ASSERT_TRUE(RunUntil([&] { return server.Hits("/slow") == 1; }, "the slow request"));
  for (pid_t process : network) KillProcess(process);
  ASSERT_TRUE(
      RunUntil([&] { return !tab->Busy() && Evaluate(tab, "document.getElementById('retry') ? 'y' : ''") == "y"; },
               "the error page"));
  EXPECT_EQ(tab->LocationURL(), slow);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), slow);

  tab->Navigate(server.Url("/title?t=next"));
  ASSERT_TRUE(WaitIdle(tab, "the next page"));
  EXPECT_EQ(Evaluate(tab, "document.title"), "next");
}

}  // namespace
}  // namespace velnor::testing
