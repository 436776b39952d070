// Zoom steps through preset levels, and sites keep their level.
#include <gtest/gtest.h>

#include "main/zoom.h"

namespace velnor {
namespace {

TEST(ZoomTest, StepsGoThroughThePresetsAndStopAtTheEnds) {
  struct Case {
    double current;
    int steps;
    double expected;
  };
  // Current level, steps and expected level. Two steps from 1.1 pass 1.25 and land on 1.5. The
  // last line starts outside the preset range, where a step inwards lands on the nearest end: 0.1
  // goes up to 0.3 and 9.0 comes down to 3.0. Zero steps leave the level alone.
  const Case cases[] = {
      {1.0, 1, 1.1},   {1.0, -1, 0.9},  {1.1, 2, 1.5},  {3.0, 1, 3.0},   {0.3, -1, 0.3},
      {1.2, 1, 1.25},  {1.2, -1, 1.1},  // between presets: the next one in that direction
      {0.1, 1, 0.3},   {9.0, -1, 3.0},  {1.0, 0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ZoomStep(c.current, c.steps), c.expected) << c.current << " by " << c.steps;
  EXPECT_EQ(ZoomPercent(1.25), "125%");
  EXPECT_EQ(ZoomPercent(0.67), "67%");
}

TEST(ZoomTest, EachSiteKeepsItsLevelAndTheDefaultIsForgotten) {
  SiteZoom zoom;
  EXPECT_DOUBLE_EQ(zoom.For("http://a.example"), 1.0);
  zoom.Set("http://a.example", 1.5);
  zoom.Set("http://b.example", 0.8);
  EXPECT_DOUBLE_EQ(zoom.For("http://a.example"), 1.5);
  EXPECT_DOUBLE_EQ(zoom.For("http://b.example"), 0.8);
  // Going back to 1.0 must read the same as a site that was never set.
  zoom.Set("http://a.example", 1.0);
  EXPECT_DOUBLE_EQ(zoom.For("http://a.example"), 1.0);
}

}  // namespace
}  // namespace velnor
