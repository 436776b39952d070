/*
 * Steps a page's zoom through the preset levels and keeps a level by site, as fractions where 1.0
 * stands for 100%.
 */
#include "main/zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velnor {

double ZoomStep(double current, int steps) {
  constexpr double kSame = 0.001;
  const auto* begin = std::begin(kZoomLevels);
  const auto* end = std::end(kZoomLevels);
  // The preset at or just below the current level, and the one at or just above.
  const auto* above = std::lower_bound(begin, end, current - kSame);
  const auto* at = above != end && std::abs(*above - current) < kSame ? above : nullptr;
  // From 1.2, between 1.1 (index 6) and 1.25 (index 7), one step up is 6 + 1 and one step down is
  // 7 - 1. Past either end of the presets the clamp below holds the result at 0.3 or 3.0.
  std::ptrdiff_t index = 0;
  if (steps > 0) {
    index = (at ? at - begin : std::upper_bound(begin, end, current) - begin - 1) + steps;
  } else if (steps < 0) {
    index = (at ? at - begin : above - begin) + steps;
  } else {
    return current;
  }
  index = std::clamp<std::ptrdiff_t>(index, 0, std::size(kZoomLevels) - 1);
  return kZoomLevels[index];
}

std::string ZoomPercent(double level) { return std::to_string(static_cast<int>(std::lround(level * 100))) + "%"; }

double SiteZoom::For(const std::string& site) const {
  const auto found = levels_.find(site);
  return found == levels_.end() ? 1.0 : found->second;
}

void SiteZoom::Set(const std::string& site, double level) {
  if (std::abs(level - 1.0) < 0.001) {
    // For reads a missing site as 1.0, so this level needs no entry.
    levels_.erase(site);
  } else {
    levels_[site] = level;
  }
}

}  // namespace velnor
