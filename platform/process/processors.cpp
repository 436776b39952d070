/*
 * Counts the processors the calling thread may run on and lowers that to the control group's quota
 * when there is one. The quota is found by reading this process's group paths, walking each path
 * up to the root and keeping the smallest limit met. The v2 group is asked first; the v1 files are
 * read only when v2 gives no quota.
 */
#include "platform/process/processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace velnor {
namespace {

// The whole text must be one number: "max", an empty line or a trailing character gives nothing.
std::optional<long long> NumberIn(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A file that can't be opened gives an empty line, which the number parsers turn into no quota.
std::string FirstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The control group paths of this process: the v2 one ("0::/path") and the
// v1 one of the cpu controller ("N:cpu,cpuacct:/path"), empty when absent.
struct ControlGroups {
  std::string unified;
  std::string cpu;
};

ControlGroups ControlGroupsOfThisProcess() {
  ControlGroups groups;
  std::ifstream file("/proc/self/cgroup");
  for (std::string line; std::getline(file, line);) {
    const auto first = line.find(':');
    // Only the first two colons divide the line, so a path may contain colons of its own.
    const auto second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) groups.unified = path;
    // Whole names are compared, so "cpuset" is not taken for "cpu".
    std::stringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');)
      if (name == "cpu") groups.cpu = path;
  }
  return groups;
}

// The smallest quota on the way from `group` up to the root: a parent's
// limit holds for every group below it.
template <class QuotaAt>
std::optional<unsigned> SmallestQuotaUpFrom(std::string group, QuotaAt quota_at) {
  std::optional<unsigned> smallest;
  for (;;) {
    if (const auto quota = quota_at(group)) smallest = smallest ? std::min(*smallest, *quota) : *quota;
    if (group.empty() || group == "/") return smallest;
    const auto slash = group.find_last_of('/');
    // From "/a/b" the walk goes to "/a" and then "/", which is looked at before the loop ends. A
    // path without a slash also becomes "/", so the loop always finishes.
    group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
  }
}

std::optional<unsigned> QuotaOfControlGroup() {
  const ControlGroups groups = ControlGroupsOfThisProcess();
  if (!groups.unified.empty()) {
    const auto quota = SmallestQuotaUpFrom(groups.unified, [](const std::string& group) {
      return ProcessorsOfCpuMax(FirstLineOf("/sys/fs/cgroup" + group + "/cpu.max"));
    });
    if (quota) return quota;
  }
  if (groups.cpu.empty()) return std::nullopt;
  return SmallestQuotaUpFrom(groups.cpu, [](const std::string& group) -> std::optional<unsigned> {
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
      const std::string folder = mount + group;
      const auto quota = NumberIn(FirstLineOf(folder + "/cpu.cfs_quota_us"));
      const auto period = NumberIn(FirstLineOf(folder + "/cpu.cfs_period_us"));
      // The first mount where both files hold numbers settles this group, even when its quota of
      // -1 means no limit.
      if (quota && period) return ProcessorsOfQuota(*quota, *period);
    }
    return std::nullopt;
  });
}

}  // namespace

std::optional<unsigned> ProcessorsOfQuota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Rounds up: 150000 in every 100000 gives (150000 + 99999) / 100000 = 2.
  return static_cast<unsigned>(std::max<long long>(1, (quota + period - 1) / period));
}

std::optional<unsigned> ProcessorsOfCpuMax(std::string_view cpu_max) {
  while (!cpu_max.empty() && (cpu_max.back() == '\n' || cpu_max.back() == ' ')) cpu_max.remove_suffix(1);
  const auto space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = NumberIn(cpu_max.substr(0, space));
  const auto period = NumberIn(cpu_max.substr(space + 1));
  if (!quota || !period) return std::nullopt;  // "max": no quota
  return ProcessorsOfQuota(*quota, *period);
}

unsigned UsableProcessors() {
  unsigned processors = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = static_cast<unsigned>(CPU_COUNT(&allowed));
  // Used when the affinity call fails. sysconf may return -1, which must not reach the unsigned
  // cast.
  if (processors == 0) processors = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  if (const auto quota = QuotaOfControlGroup()) processors = std::min(processors, *quota);
  return std::max(1u, processors);
}

}  // namespace velnor
