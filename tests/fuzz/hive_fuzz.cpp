// The hive parser on any bytes: it either refuses them with RegistryError or
// gives a document that the writer writes and the parser reads back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

using velnor::platform::FormatHive;
using velnor::platform::HiveDocument;
using velnor::platform::ParseHive;
using velnor::platform::RegistryError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HiveDocument parsed;
  try {
    parsed = ParseHive(text);
  } catch (const RegistryError&) {
    return 0;
  }
  // Anything the parser accepts must be writable; a throw here is a finding.
  const std::string written = FormatHive(parsed);
  const HiveDocument reread = ParseHive(written);
  if (!(reread == parsed)) {
    std::fprintf(stderr, "hive round trip changed the document\n");
    std::abort();
  }
  if (FormatHive(reread) != written) {
    std::fprintf(stderr, "hive written twice came out different\n");
    std::abort();
  }
  return 0;
}
