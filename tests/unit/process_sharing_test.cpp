// Which tabs may share a web process, and which process a new tab takes.
#include "webbrowser/process_sharing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace velnor {
namespace {

TEST(SiteOfTest, AddressesOfOneSiteHaveOneSite) {
  struct Case {
    const char* uri;
    std::optional<std::string> site;
  };
  const Case cases[] = {
      {"", ""},
      {"about:blank", ""},
      {"http://www.example.com/a?b#c", "http://example.com"},
      {"http://news.example.com:8080/", "http://example.com"},
      {"HTTP://WWW.EXAMPLE.COM/", "http://example.com"},
      {"https://example.com/", "https://example.com"},  // another scheme, another site
      {"https://a.b.example.co.uk/", "https://example.co.uk"},
      {"http://127.0.0.1:8000/x", "http://127.0.0.1"},
      {"http://localhost/x", "http://localhost"},
      {"file:///home/user/page.html", "file:"},
      {"data:text/html,<p>x</p>", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"about:config", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteOf(c.uri), c.site) << c.uri;
}

TEST(ProcessGroupTest, ServesOnlyItsSiteOrAnyWhileBlank) {
  ProcessGroup blank;
  ProcessGroup example{"http://example.com"};
  ProcessGroup popup{"http://example.com", false};
  EXPECT_TRUE(blank.Serves(SiteOf("http://other.org/")));
  EXPECT_TRUE(example.Serves(SiteOf("http://www.example.com/b")));
  EXPECT_FALSE(example.Serves(SiteOf("http://other.org/")));
  EXPECT_FALSE(example.Serves(SiteOf("https://example.com/")));
  EXPECT_FALSE(popup.Serves(SiteOf("http://example.com/")));
  EXPECT_FALSE(blank.Serves(SiteOf("about:blank")));  // a blank page needs no one's process
  EXPECT_FALSE(blank.Serves(SiteOf("data:text/plain,x")));
}

TEST(ProcessChoiceTest, ASiteGetsAProcessPerProcessorUpToFourOrSixWhereThereIsRoom) {
  struct Case {
    unsigned processors;
    std::optional<std::uint64_t> available_mib;
    unsigned processes;
  };
  const Case cases[] = {
      {0, 16384, 1},         {1, 16384, 1},  {2, 16384, 2},  {3, 16384, 3}, {4, 16384, 4}, {7, 16384, 4},
      {8, 16384, 6},         {15, 16384, 6}, {64, 16384, 6}, {15, 4096, 6}, {15, 4095, 4},  // six only with 4 GiB free
      {15, std::nullopt, 4},                                                                // memory unknown: as before
      {2, std::nullopt, 2},  {15, 1536, 3},  {4, 1024, 2},   {4, 511, 1},   {4, 0, 1},  // short of memory: one process
                                                                                        // per 512 MiB free, at least
                                                                                        // one
  };
  for (const Case& c : cases)
    EXPECT_EQ(WebProcessesPerSite(c.processors, c.available_mib), c.processes)
        << c.processors << " processors, " << (c.available_mib ? std::to_string(*c.available_mib) : "unknown")
        << " MiB free";
}

TEST(ProcessChoiceTest, BlankFirstThenOneProcessPerProcessorThenTheLeastShared) {
  struct Tab {};
  Tab tabs[3];
  auto host = [&](int i) { return &tabs[i]; };
  using Choice = ProcessChoice<Tab>;
  ProcessGroup blank;
  ProcessGroup first{"http://example.com"};
  ProcessGroup second{"http://example.com"};

  // Nothing open of the site: a process of its own.
  EXPECT_EQ(Choice::Pick({}, 2), nullptr);
  // A process that has shown only blank pages is taken at once.
  EXPECT_EQ(Choice::Pick({{host(0), &first, 1}, {host(1), &blank, 1}}, 2), host(1));
  // Fewer processes of the site than processors: another one.
  EXPECT_EQ(Choice::Pick({{host(0), &first, 3}, {host(1), &first, 3}}, 2), nullptr);
  // As many as processors: the one shared by the fewest tabs.
  EXPECT_EQ(Choice::Pick({{host(0), &first, 3}, {host(1), &second, 2}, {host(2), &first, 3}}, 2), host(1));
  // One processor: the site's process is shared from the second tab on.
  EXPECT_EQ(Choice::Pick({{host(0), &first, 1}}, 1), host(0));
  EXPECT_EQ(Choice::Pick({{host(0), &first, 1}}, 0), host(0));
}

}  // namespace
}  // namespace velnor
