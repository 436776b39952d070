#pragma once
// How much memory the machine can still give without swapping: the kernel's
// own estimate, MemAvailable in /proc/meminfo.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velnor {

// MemAvailable of the text of /proc/meminfo, in MiB; nothing when the line is
// missing or unreadable (kernels before 3.14 have none).
std::optional<std::uint64_t> AvailableMebibytesOfMeminfo(std::string_view meminfo);

// The same, read from this machine's /proc/meminfo.
std::optional<std::uint64_t> AvailableMebibytes();

}  // namespace velnor
