#pragma once
// Which pages may share a web process. Tabs of one site share a process
// (the engine's related views); pages of different sites never do. A site
// is the scheme and the registrable domain of the address (the host for
// addresses without one: IP addresses, localhost); a blank page has none
// (see SiteOf); pages of no site (data:, other schemes) never share one.
#include <algorithm>
#include <cstdint>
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
// no more than four; six where at least eight processors and 4 GiB of free
// memory leave room for them, and never more than one per 512 MiB free
// (`available_mib`, the kernel's MemAvailable; nothing when unknown). Each
// process costs about 30 MB before its pages. Ten tabs of one 2 MB page on
// fifteen processors loaded in 0.96 s in four processes, 0.85 s in six,
// 0.84 to 0.88 s in eight or ten, for 660, 735, 800 and 873 MB; on two
// processors two processes stay the fastest (1.58 s, four took 1.93 s).
inline constexpr unsigned kMostProcessesPerSite = 4;
inline constexpr unsigned kMostProcessesPerSiteWithRoom = 6;
inline constexpr unsigned kProcessorsForMoreProcesses = 8;
inline constexpr std::uint64_t kFreeMebibytesForMoreProcesses = 4096;
inline constexpr std::uint64_t kFreeMebibytesPerProcess = 512;
inline unsigned WebProcessesPerSite(unsigned processors, std::optional<std::uint64_t> available_mib) {
  const bool room =
      processors >= kProcessorsForMoreProcesses && available_mib && *available_mib >= kFreeMebibytesForMoreProcesses;
  unsigned processes = std::clamp(processors, 1u, room ? kMostProcessesPerSiteWithRoom : kMostProcessesPerSite);
  if (available_mib)
    processes = static_cast<unsigned>(
        std::min<std::uint64_t>(processes, std::max<std::uint64_t>(1, *available_mib / kFreeMebibytesPerProcess)));
  return processes;
}
// The same for this machine, as it is now.
unsigned WebProcessesPerSiteHere();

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
