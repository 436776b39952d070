// Which address a browser shows while pages load, commit and fail.
#include "webbrowser/displayed_address.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(DisplayedAddress, ShowsTheRequestUntilItCommitsThenTheCommittedAddress) {
  DisplayedAddress address;
  EXPECT_TRUE(address.Requested("http://a.example/"));
  EXPECT_EQ(address.Shown(), "http://a.example/");
  address.Started();
  EXPECT_TRUE(address.Committed("http://a.example/after-redirect"));
  EXPECT_EQ(address.Shown(), "http://a.example/after-redirect");
}

TEST(DisplayedAddress, APagesOwnNavigationShowsOnlyOnceCommitted) {
  DisplayedAddress address;
  address.Requested("http://a.example/");
  address.Started();
  address.Committed("http://a.example/");
  // The page sends itself elsewhere: nothing changes until that commits.
  address.Started();
  EXPECT_EQ(address.Shown(), "http://a.example/");
  EXPECT_FALSE(address.Failed("http://b.example/", true));  // stopped: still the page shown
  EXPECT_EQ(address.Shown(), "http://a.example/");
  address.Started();
  EXPECT_TRUE(address.Committed("http://b.example/"));
}

TEST(DisplayedAddress, AFailedLoadShowsItsAddressAndAStoppedRequestGoesBack) {
  DisplayedAddress address;
  address.Requested("http://a.example/");
  address.Started();
  address.Committed("http://a.example/");

  address.Requested("http://down.example/");
  address.Started();
  EXPECT_FALSE(address.Failed("http://down.example/", false));  // already shown
  EXPECT_EQ(address.Shown(), "http://down.example/");

  address.Requested("http://slow.example/");
  address.Started();
  EXPECT_TRUE(address.Failed("http://slow.example/", true));  // the user stopped it
  EXPECT_EQ(address.Shown(), "http://a.example/");
}

TEST(DisplayedAddress, AStoppedRequestOfABrowserWithNoPageYetKeepsItsAddress) {
  DisplayedAddress address;
  address.Requested("http://slow.example/");
  address.Started();
  EXPECT_FALSE(address.Failed("http://slow.example/", true));
  EXPECT_EQ(address.Shown(), "http://slow.example/");
  // A later load of the same browser commits as usual.
  address.Requested("http://slow.example/");
  address.Started();
  EXPECT_FALSE(address.Committed("http://slow.example/"));
  address.Requested("http://other.example/");
  address.Started();
  EXPECT_TRUE(address.Failed("http://other.example/", true));
  EXPECT_EQ(address.Shown(), "http://slow.example/");
}

TEST(DisplayedAddress, ARequestGivenUpBeforeItsLoadStartsGoesBackToThePage) {
  DisplayedAddress address;
  address.Requested("http://a.example/");
  address.Started();
  address.Committed("http://a.example/");
  address.Requested("http://b.example/");
  EXPECT_TRUE(address.Abandoned());  // the user chose to stay on the page
  EXPECT_EQ(address.Shown(), "http://a.example/");
  // The next load of the page's own is not taken for the request.
  address.Started();
  EXPECT_FALSE(address.Failed("http://c.example/", true));
  EXPECT_EQ(address.Shown(), "http://a.example/");
}

TEST(DisplayedAddress, AnOlderLoadGivingWayKeepsTheNewRequestShown) {
  DisplayedAddress address;
  address.Requested("http://a.example/");
  address.Started();
  address.Committed("http://a.example/");
  address.Started();  // a load of the page's own, still running
  address.Requested("http://typed.example/");
  EXPECT_FALSE(address.Failed("http://own.example/", true));  // it gives way
  EXPECT_EQ(address.Shown(), "http://typed.example/");
  address.Started();
  address.Committed("http://typed.example/");
  EXPECT_EQ(address.Shown(), "http://typed.example/");
}

}  // namespace
}  // namespace velnor
