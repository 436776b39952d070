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

class SiteZoom {
 public:
  // 1 for a site without a level of its own.
  double For(const std::string& site) const;
  void Set(const std::string& site, double level);

 private:
  std::map<std::string, double> levels_;
};

}  // namespace velnor
