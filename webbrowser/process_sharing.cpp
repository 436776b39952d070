#include "webbrowser/process_sharing.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/process/available_memory.h"
#include "platform/process/processors.h"

namespace velnor {

namespace {
// For the benchmarks, which compare counts on one machine: a number here
// takes the place of the machine's rule.
constexpr const char* kProcessesPerSiteVariable = "VELNOR_PROCESSES_PER_SITE";
}  // namespace

unsigned WebProcessesPerSiteHere() {
  if (const char* chosen = std::getenv(kProcessesPerSiteVariable); chosen && *chosen) {
    const std::string_view text(chosen);
    unsigned processes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), processes);
    if (error == std::errc() && end == text.data() + text.size() && processes > 0) return processes;
  }
  return WebProcessesPerSite(UsableProcessors(), AvailableMebibytes());
}

}  // namespace velnor
