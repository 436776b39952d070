#include "main/browser_text.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "platform/address/web_address.h"
#include "platform/base/gobject_ref.h"
#include "platform/process/product.h"
#include "platform/process/product_settings.h"

namespace velnor {
namespace {

// "://" anywhere in the text, past any NUL byte too.
bool HasSchemeSeparator(const std::string& address) { return address.find("://") != std::string::npos; }

}  // namespace

void NormalizeAddress(std::string& address) {
  if (address.find(":\\") != std::string::npos) return;
  if (!address.empty() && address.front() == '/') return;
  if (HasSchemeSeparator(address)) return;
  address = "http://" + address;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Whether one typed word names a host: "example.com/a", "localhost:8080",
// "intranet:8080", "[::1]".
bool NamesAHost(const std::string& word) {
  const std::string host_and_port = word.substr(0, word.find_first_of("/?#"));
  if (host_and_port.empty()) return false;
  if (host_and_port.front() == '[') return true;
  const std::size_t colon = host_and_port.rfind(':');
  const std::string host = host_and_port.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = host_and_port.substr(colon + 1);
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) return !host.empty();
  }
  return host.find('.') != std::string::npos || g_ascii_strcasecmp(host.c_str(), "localhost") == 0;
}

}  // namespace

std::string SearchQueryPrefix() { return std::string(settings::kSearchQueryPrefix); }

std::string SearchAddress(const std::string& words) {
  // Every byte counts: a NUL typed or passed in must not end the query.
  GCharPtr escaped(g_uri_escape_bytes(reinterpret_cast<const guint8*>(words.data()), words.size(), nullptr));
  return SearchQueryPrefix() + escaped.get();
}

bool IsBlankAddress(const std::string& text) { return std::all_of(text.begin(), text.end(), IsBlankOrControl); }

TypedAddress ResolveTypedAddress(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
  if (first >= last) return {};
  std::string address(first, last);
  const std::string scheme = platform::address::TypedSchemeOf(address);
  const platform::address::SchemeKind kind = platform::address::KindOfScheme(scheme);
  // Scripts never run from the address box; schemes the engine shows open as typed, blanks and all.
  if (kind == platform::address::SchemeKind::kScript) return {TypedAddress::Kind::Refused, address};
  if (platform::address::OpensAsTyped(kind)) return {TypedAddress::Kind::Open, address};
  const bool local = address.find(":\\") != std::string::npos || address.front() == '/';
  if (!local && !HasSchemeSeparator(address)) {
    const bool words = std::any_of(address.begin(), address.end(), IsBlank);
    if (words) return {TypedAddress::Kind::Open, SearchAddress(address)};
    if (!NamesAHost(address)) {
      // "mailto:…", "tel:…": another program's address, never words to search.
      if (!scheme.empty() && scheme.find('.') == std::string::npos && g_ascii_isalpha(scheme.front()))
        return {TypedAddress::Kind::Open, address};
      return {TypedAddress::Kind::Open, SearchAddress(address)};
    }
  }
  NormalizeAddress(address);
  return {TypedAddress::Kind::Open, address};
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
