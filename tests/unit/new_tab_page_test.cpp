// What the new-tab page is made of: the most visited sites of the history,
// the sites the user took off it, and the page's data, which must stay data
// whatever the history and the favorites hold.
#include "webbrowser/new_tab_page.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/profile/history_store.h"
#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

using platform::HistoryStore;
using platform::TimePoint;

// Fills a history database with visits and checks which sites it ranks as most visited, then feeds
// hand-built content through the functions that turn it into JSON and into the page's HTML. The
// first half works on one store per test, opened in a scratch folder; the second calls free
// functions and needs no fixture. Visit times count from one fixed moment, so no result depends on
// the clock.
const TimePoint kDay = TimePoint(std::chrono::hours(24 * 19000));

class MostVisitedTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = std::make_unique<HistoryStore>(dir_ / "history.sqlite"); }
  // Stamps the visits one minute apart from `minutes` after kDay: 4 visits from 100 fall on
  // minutes 100 to 103. Calls that keep the default start overlap in time. A failed ASSERT_TRUE
  // leaves this helper, not the calling test.
  void Visit(const std::string& url, const std::string& title, int times, int minutes = 0) {
    for (int i = 0; i < times; ++i)
      ASSERT_TRUE(store_->RecordVisit(url, title, kDay + std::chrono::minutes(minutes + i)));
  }
  std::vector<std::string> Hosts(int limit = 8) {
    std::vector<std::string> hosts;
    for (const auto& site : store_->MostVisitedSites(limit)) hosts.push_back(site.host);
    return hosts;
  }

  std::filesystem::path dir_ = velnor::testing::ScratchDir();
  // Held by pointer so that a test can swap in a second store on the same file, as a restart
  // would.
  std::unique_ptr<HistoryStore> store_;
};

TEST_F(MostVisitedTest, SitesComeByTheirVisitsSummedOverTheirPagesEachOnceWithItsBestPage) {
  Visit("https://news.example/a", "A", 3);
  Visit("https://news.example/b", "B", 3);  // the site: 6 visits over two pages
  Visit("https://shop.example/", "Shop", 5);
  Visit("http://Blog.Example/post", "Post", 1);
  // Page a now has 3 + 1 = 4 visits against 3 for b, and the site 7 in all. This visit falls on
  // minute 0 like the first one, so the title that wins is the one recorded last, not the one with
  // the latest time.
  Visit("https://news.example/a", "A again", 1);  // the best page of its site now, its latest title

  const auto sites = store_->MostVisitedSites(8);
  ASSERT_EQ(sites.size(), 3u);
  EXPECT_EQ(sites[0], (HistoryStore::Site{"news.example", "https://news.example/a", "A again", 7}));
  EXPECT_EQ(sites[1].host, "shop.example");
  // The host is folded to lower case for grouping, while the address keeps the spelling it was
  // visited with.
  EXPECT_EQ(sites[2], (HistoryStore::Site{"blog.example", "http://Blog.Example/post", "Post", 1}));
  EXPECT_EQ(Hosts(2), (std::vector<std::string>{"news.example", "shop.example"}));
  EXPECT_TRUE(store_->MostVisitedSites(0).empty());
}

// The addresses that must be left out have nine visits each, so without the filter they would push
// the single web visit down the list.
TEST_F(MostVisitedTest, OnlyWebSitesAreListed) {
  Visit("file:///home/me/notes.html", "notes", 9);
  Visit("ftp://files.example/", "files", 9);
  Visit("about:config", "config", 9);
  Visit("https://web.example/", "web", 1);
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"web.example"}));
}

TEST_F(MostVisitedTest, AHiddenSiteStaysOffTheListAfterARestartAndLaterVisits) {
  Visit("https://often.example/", "often", 4);
  Visit("https://rare.example/", "rare", 1);
  ASSERT_TRUE(store_->HideSite("often.example"));
  EXPECT_TRUE(store_->HideSite("often.example"));  // twice is once
  EXPECT_FALSE(store_->HideSite(""));
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"rare.example"}));

  // The new store is opened before the assignment destroys the old one, so both hold the file for
  // a moment.
  store_ = std::make_unique<HistoryStore>(dir_ / "history.sqlite");
  // Brings the hidden site to 8 visits against 1, so its absence can only come from the stored
  // choice.
  Visit("https://often.example/", "often", 4, 100);
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"rare.example"}));
}

TEST(NewTabPageDataTest, TextFromTheHistoryAndFavoritesStaysTextInThePage) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain 中文", "\"plain 中文\""},
      {"</script><img src=x onerror=alert(1)>", "\"\\u003c/script\\u003e\\u003cimg src=x onerror=alert(1)\\u003e\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"&amp;", "\"\\u0026amp;\""},
      {"line\nbreak\x01", "\"line\\u000abreak\\u0001\""},
      {"sep\xE2\x80\xA8par\xE2\x80\xA9", "\"sep\\u2028par\\u2029\""},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
  };
  // Angle brackets and ampersands are escaped although JSON allows them, because the text lands
  // inside a script element that a literal closing tag would end. A byte that is not valid UTF-8
  // becomes U+FFFD, three bytes long, instead of failing the whole string.
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(NewTabPageDataTest, OnlyWebAddressesBecomeLinks) {
  NewTabContent content;
  content.search_prefix = "https://search.example/s?q=";
  content.sites = {{"https://a.example/", "A", "a.example"}, {"javascript:alert(1)", "bad", "x"}};
  content.favorites = {{"fav", "http://b.example/"}, {"script", "javascript:alert(2)"}, {"file", "file:///etc/x"}};
  // Entries with other schemes are dropped whole, not kept with an empty address. The exact
  // comparison also fixes the order of the fields.
  EXPECT_EQ(NewTabJson(content),
            "{\"search\":\"https://search.example/s?q=\",\"sites\":[{\"url\":\"https://a.example/\",\"title\":\"A\","
            "\"host\":\"a.example\"}],\"favorites\":[{\"name\":\"fav\",\"url\":\"http://b.example/\"}]}");
}

TEST(NewTabPageDataTest, ThePageRunsOnlyItsOwnScriptAndStyle) {
  NewTabContent content;
  content.sites = {{"https://a.example/", "</script><script>alert(1)</script>", "a.example"}};
  const std::string html = NewTabPageHtml(content, "n0nce");
  EXPECT_NE(html.find("<title>新标签页</title>"), std::string::npos);
  EXPECT_NE(html.find("content=\"default-src 'none'; img-src velnor:; style-src 'nonce-n0nce'; script-src "
                      "'nonce-n0nce'"),
            std::string::npos);
  // The only script elements: the data and the page's own.
  std::size_t scripts = 0;
  for (auto at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 2u);
  // An unescaped title would leave this text in the page and raise the count above to 3.
  EXPECT_EQ(html.find("alert(1)</script>"), std::string::npos);
}

TEST(NewTabPageDataTest, OnlyHostNamesMayBeTakenOff) {
  for (const char* host : {"example.com", "127.0.0.1", "[::1]", "xn--fiq228c.example", "my_host.local"})
    EXPECT_TRUE(IsSiteHost(host)) << host;
  for (const char* host : {"", "Example.com", "a b", "a/b", "a'b", "<x>", "a\nb", "%41"})
    EXPECT_FALSE(IsSiteHost(host)) << host;
  // Made of allowed characters throughout, so it is the length that gets it refused.
  EXPECT_FALSE(IsSiteHost(std::string(300, 'a')));
  EXPECT_TRUE(IsNewTabAddress("velnor://newtab/"));
  EXPECT_FALSE(IsNewTabAddress("http://velnor://newtab/"));
}

}  // namespace
}  // namespace velnor
