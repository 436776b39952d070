/*
 * Splits the work in two: a pure parser that runs on text handed to it, and a thin reader that
 * passes it the live file.
 */
#include "platform/process/available_memory.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace velnor {

std::optional<std::uint64_t> AvailableMebibytesOfMeminfo(std::string_view meminfo) {
  constexpr std::string_view kField = "MemAvailable:";
  std::size_t at = 0;
  // The field starts a line: "MemAvailable:   22912345 kB".
  while ((at = meminfo.find(kField, at)) != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n')
    at += kField.size();
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = meminfo.substr(at + kField.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::uint64_t kibibytes = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
  if (error != std::errc() || end == rest.data()) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  // The unit has to follow the digits directly. "22912345 kB" gives 22912345 / 1024 = 22375, the
  // fraction dropped.
  if (rest.substr(0, 3) != " kB") return std::nullopt;
  return kibibytes / 1024;
}

std::optional<std::uint64_t> AvailableMebibytes() {
  std::ifstream file("/proc/meminfo");
  // When the file can't be opened the text is empty, and the parser then answers nothing.
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return AvailableMebibytesOfMeminfo(text);
}

}  // namespace velnor
