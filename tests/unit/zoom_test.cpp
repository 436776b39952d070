// Zoom steps through preset levels, and sites keep their level.
#include "main/zoom.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(ZoomTest, StepsGoThroughThePresetsAndStopAtTheEnds) {
  struct Case {
    double current;
    int steps;
    double expected;
  };
  const Case cases[] = {
      {1.0, 1, 1.1},  {1.0, -1, 0.9}, {1.1, 2, 1.5},  {3.0, 1, 3.0},
      {0.3, -1, 0.3}, {1.2, 1, 1.25}, {1.2, -1, 1.1},  // between presets: the next one in that direction
      {0.1, 1, 0.3},  {9.0, -1, 3.0}, {1.0, 0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ZoomStep(c.current, c.steps), c.expected) << c.current << " by " << c.steps;
  EXPECT_EQ(ZoomPercent(1.25), "125%");
  EXPECT_EQ(ZoomPercent(0.67), "67%");
}

TEST(ZoomTest, PagesOfOneSiteOpenWithTheLevelItWasLastZoomedTo) {
  SiteZoom zoom;
  EXPECT_DOUBLE_EQ(zoom.ForAddress("http://example.com/"), 1.0);
  EXPECT_DOUBLE_EQ(zoom.Zoom("http://example.com/one", 1.0, 2), 1.25);
  EXPECT_DOUBLE_EQ(zoom.Zoom("http://www.example.com/two", 1.25, 1), 1.5);  // the same site, a step further
  struct Case {
    const char* address;
    double level;
  };
  const Case cases[] = {
      {"http://example.com/three?x=1", 1.5},
      {"http://WWW.EXAMPLE.COM/", 1.5},
      {"https://example.com/", 1.0},  // another scheme is another site
      {"http://other.org/", 1.0},
      {"http://example.com.cn/", 1.0},
      {"about:blank", 1.0},
      {"", 1.0},
      {"not an address", 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(zoom.ForAddress(c.address), c.level) << c.address;
}

TEST(ZoomTest, BackTo100PercentForgetsTheSiteAndTouchesNoOther) {
  SiteZoom zoom;
  zoom.Zoom("http://example.com/", 1.0, 1);
  zoom.Zoom("http://other.org/", 1.0, -2);
  EXPECT_DOUBLE_EQ(zoom.Zoom("http://example.com/", 1.1, 0), 1.0);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("http://example.com/other"), 1.0);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("http://other.org/"), 0.8);
  // Stepping down onto 100% forgets it as well.
  EXPECT_DOUBLE_EQ(zoom.Zoom("http://other.org/", 0.9, 1), 1.0);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("http://other.org/"), 1.0);
}

TEST(ZoomTest, PagesOfNoSiteKeepTheirOwnLevelAndBlankPagesShareOne) {
  SiteZoom zoom;
  zoom.Zoom("data:text/html,one", 1.0, 1);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("data:text/html,one"), 1.1);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("data:text/html,two"), 1.0);
  zoom.Zoom("about:blank", 1.0, -1);
  EXPECT_DOUBLE_EQ(zoom.ForAddress(""), 0.9);
  EXPECT_DOUBLE_EQ(zoom.ForAddress("http://example.com/"), 1.0);
}

}  // namespace
}  // namespace velnor
