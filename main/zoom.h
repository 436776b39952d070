#pragma once
// Page zoom: the steps Ctrl with + and - (or the wheel) go through, and the
// level each site keeps for the rest of the run.
#include <map>
#include <string>

namespace velnor {

inline constexpr double kZoomLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The level `steps` preset levels above (below, when negative) `current`;
// a level between presets counts as the nearest in that direction.
double ZoomStep(double current, int steps);

// "125%"
std::string ZoomPercent(double level);

// The levels of the sites zoomed in this run. Pages of one site (as web
// processes are shared: www.example.com is example.com) share a level; a
// page of no site (data:, other schemes) keeps its own, and blank pages
// share one.
class SiteZoom {
 public:
  // The level a page at `address` opens with: 1 for a site without one.
  double ForAddress(const std::string& address) const;
  // The page at `address`, shown at `current`, goes `steps` levels up (down
  // when negative; 0 is back to 100%). Its site keeps the new level, which
  // is returned.
  double Zoom(const std::string& address, double current, int steps);

 private:
  std::map<std::string, double> levels_;
};

}  // namespace velnor
