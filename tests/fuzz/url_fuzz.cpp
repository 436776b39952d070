// Internet shortcut files from anywhere: any bytes give a URL or nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell_namespace/shortcut_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url = velnor::platform::ParseUrlShortcut({reinterpret_cast<const char*>(data), size});
  // The URL is text taken from the file: never longer than it could decode to.
  if (url.size() > size * 4 + 16) __builtin_trap();
  return 0;
}
