#include "main/browser_text.h"

#include <glib.h>

#include <cstdio>

#include "platform/gobject_ref.h"
#include "platform/product.h"

namespace velnor {

void NormalizeAddress(std::string& address) {
  if (address.find(":\\") != std::string::npos) return;
  if (!address.empty() && address.front() == '/') return;
  GCharPtr lower(g_ascii_strdown(address.c_str(), static_cast<gssize>(address.size())));
  if (std::string_view(lower.get()).find("://") != std::string_view::npos) return;
  address = "http://" + address;
}

std::string TabCaptionFromTitle(const std::string& title) {
  constexpr long kWholeUpTo = 10;
  constexpr long kCutTo = 11;
  glong units = 0;
  GCharPtr wide(reinterpret_cast<char*>(
      g_utf8_to_utf16(title.c_str(), static_cast<glong>(title.size()), nullptr, &units, nullptr)));
  if (!wide || units <= kWholeUpTo) return title + "   ";
  // Count characters until 11 UTF-16 units are used; a character that needs a
  // surrogate pair and would straddle the limit is left out whole.
  std::string cut;
  long used = 0;
  for (const char* p = title.c_str(); *p;) {
    const gunichar c = g_utf8_get_char(p);
    const long width = c > 0xFFFF ? 2 : 1;
    if (used + width > kCutTo) break;
    const char* next = g_utf8_next_char(p);
    cut.append(p, static_cast<std::size_t>(next - p));
    used += width;
    p = next;
  }
  return cut + "   ";
}

std::string FormatMainCaption(const std::string& first, const std::string& product, float version) {
  return first + " - " + product + "2011 V" + FormatVersion(version);
}

}  // namespace velnor
