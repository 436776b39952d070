// What the address box makes of any typed text. Whatever it opens is never a
// script address as the engine reads it (scheme in any letter case, after
// leading blanks and control characters, with tabs and line breaks inside
// ignored), and never loses the typed text: it is that text itself (with
// "http://" in front at most) or a search whose query decodes back to it.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "main/browser_text.h"
#include "platform/process/product_settings.h"

namespace {

using velnor::TypedAddress;

[[noreturn]] void Fail(const char* why, const std::string& typed, const std::string& opened) {
  std::fprintf(stderr, "address: %s\n typed: %s\n opened: %s\n", why, typed.c_str(), opened.c_str());
  std::abort();
}

// Read as the engine's URL parser reads it: C0 controls and blanks before it
// and tabs and line breaks anywhere are left out; the scheme is an ASCII
// letter and then letters, digits, "+", "-" or ".", up to ":".
bool IsScriptAddress(std::string_view address) {
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= ' ') address.remove_prefix(1);
  std::string scheme;
  for (char c : address) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme == "javascript";
    const bool scheme_character =
        scheme.empty() ? g_ascii_isalpha(c) : g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
    if (!scheme_character || scheme.size() > 10) return false;
    scheme += g_ascii_tolower(c);
  }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool IsUnreserved(char c) { return g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// The query decoded, when it is nothing but unreserved characters and escapes.
std::optional<std::string> DecodeQuery(std::string_view query) {
  std::string words;
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (IsUnreserved(query[i])) {
      words += query[i];
      continue;
    }
    if (query[i] != '%' || i + 2 >= query.size() || !g_ascii_isxdigit(query[i + 1]) || !g_ascii_isxdigit(query[i + 2]))
      return std::nullopt;
    words += static_cast<char>(g_ascii_xdigit_value(query[i + 1]) * 16 + g_ascii_xdigit_value(query[i + 2]));
    i += 2;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string_view words = Trimmed(typed);
  const TypedAddress result = velnor::ResolveTypedAddress(typed);
  switch (result.kind) {
    case TypedAddress::Kind::Nothing:
      if (!words.empty()) Fail("typed text was dropped", typed, "");
      return 0;
    case TypedAddress::Kind::Refused:
      if (!IsScriptAddress(words)) Fail("an address that runs no script was refused", typed, "");
      return 0;
    case TypedAddress::Kind::Open: break;
  }
  const std::string& opened = result.address;
  if (IsScriptAddress(opened)) Fail("a script address is opened", typed, opened);
  if (opened == words || opened == "http://" + std::string(words)) return 0;
  constexpr std::string_view kSearch = velnor::settings::kSearchQueryPrefix;
  if (!opened.starts_with(kSearch)) Fail("the typed text is neither opened nor searched", typed, opened);
  const std::optional<std::string> query = DecodeQuery(std::string_view(opened).substr(kSearch.size()));
  if (!query) Fail("the search query is not fully escaped", typed, opened);
  if (*query != words) Fail("the search query lost typed text", typed, opened);
  return 0;
}
