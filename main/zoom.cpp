#include "main/zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "webbrowser/process_sharing.h"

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

namespace {

// What a level is kept under: the site, or the address itself for a page of no site.
std::string ZoomKey(const std::string& address) { return SiteOf(address).value_or(address); }

}  // namespace

double SiteZoom::ForAddress(const std::string& address) const {
  const auto found = levels_.find(ZoomKey(address));
  return found == levels_.end() ? 1.0 : found->second;
}

double SiteZoom::Zoom(const std::string& address, double current, int steps) {
  const double level = steps == 0 ? 1.0 : ZoomStep(current, steps);
  // 100% is what every site has without a level of its own.
  if (std::abs(level - 1.0) < 0.001) {
    levels_.erase(ZoomKey(address));
  } else {
    levels_[ZoomKey(address)] = level;
  }
  return level;
}

}  // namespace velnor
