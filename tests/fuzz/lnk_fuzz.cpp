// Shell link files from anywhere: any bytes give a target path or nothing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/shell_namespace/shortcut_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string target = velnor::platform::ParseShellLink(std::span<const std::uint8_t>(data, size));
  if (target.size() > size * 4) __builtin_trap();
  return 0;
}
