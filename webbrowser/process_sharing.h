#pragma once
// Which pages may share a web process. Tabs of one site share a process
// (the engine's related views); pages of different sites never do. A site
// is the scheme and the registrable domain of the address (the host for
// addresses without one: IP addresses, localhost); a blank page has none
// (see SiteOf); pages of no site (data:, other schemes) never share one.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/address/web_address.h"

namespace velnor {

using platform::address::SiteOf;

// The web process of a group of related views, as far as the browser knows:
// the site it serves ("" while it serves only blank pages). A process that
// was handed to a page's new window, or shows a page of no site, is not
// offered to other tabs.
struct ProcessGroup {
  std::string site;
  bool offered = true;

  // Whether a tab opening `uri` may join this process.
  bool Serves(const std::optional<std::string>& site_of_uri) const {
    return offered && site_of_uri && !site_of_uri->empty() && (site.empty() || site == *site_of_uri);
  }
};

// How many web processes the tabs of one site get before they share one:
// one per processor, so that pages opened together load side by side, and
// no more than four. Each process costs tens of megabytes before its first
// page; ten tabs of one 2 MB page took 750 MB in four processes against
// 930 MB in ten, and 4 is also what another browser gives one site.
inline constexpr unsigned kMostProcessesPerSite = 4;
inline unsigned WebProcessesPerSite(unsigned processors) { return std::clamp(processors, 1u, kMostProcessesPerSite); }

// Where a new tab of a site runs. A process that has shown only blank pages
// is taken first: it is there already. Otherwise the site gets processes of
// its own up to `most_processes` (see WebProcessesPerSite), so that its
// pages load side by side, and beyond that it shares the site's process with
// the fewest tabs.
template <class Host>
struct ProcessChoice {
  struct Candidate {
    Host* host;                 // a tab whose process the new tab may share
    const ProcessGroup* group;  // that process
    long tabs;                  // how many tabs share it
  };
  // The host whose process the new tab shares, or null for a new process.
  static Host* Pick(const std::vector<Candidate>& candidates, unsigned most_processes) {
    for (const Candidate& candidate : candidates)
      if (candidate.group->site.empty()) return candidate.host;
    std::vector<const Candidate*> processes;  // one candidate per process
    for (const Candidate& candidate : candidates)
      if (std::none_of(processes.begin(), processes.end(),
                       [&](const Candidate* seen) { return seen->group == candidate.group; }))
        processes.push_back(&candidate);
    if (processes.empty() || processes.size() < std::max(1u, most_processes)) return nullptr;
    return (*std::min_element(processes.begin(), processes.end(),
                              [](const Candidate* a, const Candidate* b) { return a->tabs < b->tabs; }))
        ->host;
  }
};

}  // namespace velnor
