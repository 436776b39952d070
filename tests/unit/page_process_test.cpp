// The record of a browser's web process as its pages commit.
#include "webbrowser/page_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velnor {
namespace {

// Walks PageProcess objects through committed addresses and checks the group each ends up in, its
// site and whether it is offered to other tabs, along with the number of holders sharing the
// process. Joining or handing over makes two objects share one process; following an address to
// another site can part them again.
TEST(PageProcess, FollowsTheSitesItsPagesCommitAt) {
  struct Case {
    const char* what;
    std::vector<std::string> committed;
    std::string site;
    bool offered;
    bool kept_the_process;  // still the process it started with
  };
  const std::vector<Case> cases = {
      {"blank pages go anywhere", {"about:blank", ""}, "", true, true},
      {"the first site is the process's", {"about:blank", "http://www.example.com/"}, "http://example.com", true, true},
      {"one site, one process", {"http://example.com/a", "https://example.com/b"}, "https://example.com", true, false},
      {"another site, another process", {"http://example.com/", "http://other.org/"}, "http://other.org", true, false},
      {"a page of no site keeps its process to itself", {"data:text/plain,x"}, "", false, false},
  };
  for (const Case& c : cases) {
    PageProcess process;
    PageProcess sharer;
    sharer.Join(process);
    for (const std::string& uri : c.committed) process.Follow(uri);
    EXPECT_EQ(process.Group().site, c.site) << c.what;
    EXPECT_EQ(process.Group().offered, c.offered) << c.what;
    // The sharer makes the count 2 before any address is followed, so any other count means
    // `process` has moved to a process of its own.
    EXPECT_EQ(process.ShareCount() == 2, c.kept_the_process) << c.what;
  }
}

TEST(PageProcess, ANewWindowsProcessIsNoOtherTabs) {
  PageProcess opener;
  opener.Serve("http://example.com/");
  EXPECT_TRUE(opener.Serves(SiteOf("http://example.com/x")));
  PageProcess popup;
  opener.HandTo(popup);
  EXPECT_EQ(popup.ShareCount(), 2);
  // Once handed to a popup, the process is refused even to tabs of its own site.
  EXPECT_FALSE(opener.Serves(SiteOf("http://example.com/x")));
  // Its site moves on with the new window's pages, never back to offered.
  popup.Follow("http://other.org/");
  EXPECT_EQ(popup.Group().site, "http://other.org");
  EXPECT_FALSE(popup.Group().offered);
}

}  // namespace
}  // namespace velnor
