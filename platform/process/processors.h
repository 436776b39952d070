#pragma once
// How many processors this browser may really use: the machine's, narrowed to
// the ones the process may run on (taskset, a container's cpuset) and to its
// control group's processor quota (a container started with --cpus=2). The
// machine's count alone sizes a confined browser as if it had all of them.
#include <optional>
#include <string_view>

namespace velnor {

// The processors a quota allows: `quota` microseconds of processor time in
// every `period`, rounded up; nothing when there is no quota (a negative or
// zero quota, as "max" and -1 say) or the period makes no sense.
std::optional<unsigned> ProcessorsOfQuota(long long quota, long long period);

// The same from the text of a control group (v2) "cpu.max" file:
// "max 100000" or "200000 100000".
std::optional<unsigned> ProcessorsOfCpuMax(std::string_view cpu_max);

// The processors the calling thread may run on, limited by the quota of the
// process's control group; at least 1.
unsigned UsableProcessors();

}  // namespace velnor
