// Any text read as an address: every reading agrees with the others, a host
// read back from the origin is the same host, the site is a part of the
// host, and nothing shown to the user holds a control character.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/address/web_address.h"

namespace {

namespace address = velnor::platform::address;
using address::SchemeKind;

// Checks that the separate readings of one address text (scheme, kind, host, origin, site and
// history host) do not contradict each other. The entry point hands the raw input, and its part
// before the first NUL, to CheckScheme and then to CheckParts. Neither returns a result: a broken
// rule goes to Fail, which prints the text and the disputed value and aborts, so the fuzzer keeps
// the input. Since Fail never returns, each check can rely on those before it. The printed strings
// are escaped and end at their first NUL.
[[noreturn]] void Fail(const char* why, std::string_view text, std::string_view got) {
  gchar* shown_text = g_strescape(std::string(text).c_str(), nullptr);
  gchar* shown_got = g_strescape(std::string(got).c_str(), nullptr);
  std::fprintf(stderr, "web address: %s\n text: %s\n got: %s\n", why, shown_text, shown_got);
  std::abort();
}

// Upper case is left out on purpose: the readings must already have lowered the scheme. A leading
// digit passes here, so CheckScheme tests the first letter separately.
bool IsSchemeCharacter(char c) { return g_ascii_islower(c) || g_ascii_isdigit(c) || c == '+' || c == '-' || c == '.'; }

bool HoldsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // C1 controls take two bytes in UTF-8, C2 and then 80 to 9F: C2 85 counts as a control, C2 A0
    // does not. A C2 at the very end has no second byte to look at.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool HoldsUpperCase(std::string_view text) {
  for (char c : text)
    if (g_ascii_isupper(c)) return true;
  return false;
}

// A host that an address can hold as it is: a name or an IPv6 literal.
bool IsPlainHost(std::string_view host) {
  if (host.empty()) return false;
  // The colon admits IPv6 literals without their brackets. Percent signs and non-ASCII bytes are
  // turned down, so hosts with them skip the origin round trip in CheckParts.
  for (char c : host)
    if (!g_ascii_isalnum(c) && c != '.' && c != '-' && c != '_' && c != '~' && c != ':') return false;
  return true;
}

void CheckScheme(std::string_view text, std::string_view up_to_nul) {
  const std::string scheme = address::SchemeOf(text);
  if (!scheme.empty()) {
    if (!g_ascii_islower(scheme.front())) Fail("a scheme starts with no letter", text, scheme);
    for (char c : scheme)
      if (!IsSchemeCharacter(c)) Fail("a scheme holds a character no scheme has", text, scheme);
    if (up_to_nul.size() <= scheme.size() || up_to_nul[scheme.size()] != ':' ||
        g_ascii_strncasecmp(up_to_nul.data(), scheme.data(), scheme.size()) != 0)
      Fail("the scheme is not what the address starts with", text, scheme);
  }
  const SchemeKind kind = address::SchemeKindOf(text);
  if ((kind == SchemeKind::kNone) != scheme.empty()) Fail("a scheme and its kind disagree", text, scheme);
  if (address::IsOtherProgramsAddress(text) != (kind == SchemeKind::kOtherProgram))
    Fail("another program's address is not of another program's scheme", text, scheme);
  // This and the next two checks run one way only: a kind with sites must open as typed, but a
  // kind that opens as typed need not have sites.
  if (address::HasSites(kind) && !address::OpensAsTyped(kind))
    Fail("a page of a site does not open typed", text, scheme);
  if (address::OpensAsTyped(kind) && kind == SchemeKind::kScript) Fail("a script opens typed", text, scheme);
  if (address::LeadsSomewhere(kind) && (kind == SchemeKind::kScript || kind == SchemeKind::kMade))
    Fail("the history keeps a page made in the browser", text, scheme);

  // Typed: the same scheme once tabs and line breaks are left out.
  const std::string typed = address::TypedSchemeOf(text);
  std::string squeezed;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') squeezed += c;
  for (char c : typed)
    if (!IsSchemeCharacter(c)) Fail("a typed scheme holds a character no scheme has", text, typed);
  // With "ht<tab>tp:x" the squeezed text is "http:x", so a typed scheme "http" is followed by its
  // colon at position 4.
  if (!typed.empty() && (squeezed.size() <= typed.size() || squeezed[typed.size()] != ':' ||
                         g_ascii_strncasecmp(squeezed.data(), typed.data(), typed.size()) != 0))
    Fail("the typed scheme is not what the typed text starts with", text, typed);
  // Again one way: the typed reading may find a scheme where the strict one finds none, but never
  // a different one.
  if (!scheme.empty() && typed != scheme) Fail("a typed scheme differs from the address's own", text, typed);
}

void CheckParts(std::string_view text, std::string_view up_to_nul) {
  const address::WebAddress parsed = address::WebAddress::Parse(text);
  const std::string shown = address::ShownHost(text);
  const std::string origin = address::OriginOf(text);
  const std::optional<std::string> site = address::SiteOf(text);
  const std::string history_host = address::HistoryHostOf(text);

  if (HoldsControl(shown)) Fail("the shown host holds a control character", text, shown);
  if (HoldsControl(origin)) Fail("the origin holds a control character", text, origin);
  // Empty exactly when the text is empty, so even an unreadable address must show something.
  if (shown.empty() != text.empty()) Fail("an address is shown as nothing", text, shown);
  if (HoldsUpperCase(history_host)) Fail("the history's host is not in lower case", text, history_host);

  if (!parsed.parsed) {
    if (parsed.host || !history_host.empty()) Fail("an unreadable address has a host", text, history_host);
    // Both no site and an empty site are accepted here; only a named one is wrong.
    if (site && !site->empty()) Fail("an unreadable address has a site", text, *site);
    return;
  }
  if (parsed.scheme.empty() || HoldsUpperCase(parsed.scheme))
    Fail("a read address has no lower-case scheme", text, parsed.scheme);
  if (parsed.port < -1 || parsed.port > 65535) Fail("a port out of range", text, std::to_string(parsed.port));
  // With nothing for the relaxed reading to mend, both readings of the scheme agree.
  bool plain = up_to_nul.size() == text.size();
  // Plain means no NUL and no whitespace anywhere; other texts may be read differently by the two,
  // so they are not compared.
  for (char c : up_to_nul) plain = plain && !g_ascii_isspace(c);
  if (plain && parsed.scheme != address::SchemeOf(text)) Fail("two readings of the scheme differ", text, parsed.scheme);

  // A missing host and an empty one are treated alike from here on. The reference keeps the
  // temporary string alive to the end of the function.
  const std::string& host = parsed.host.value_or("");
  // A host with control characters is exempt, since the shown form may not contain them and so has
  // to differ.
  if (!host.empty() && !HoldsControl(host) && shown != host) Fail("the shown host is not the host", text, shown);
  if (!parsed.host && site && !site->empty() && *site != "file:")
    Fail("an address without a host has a site", text, *site);

  if (site && !site->empty() && *site != "file:") {
    const SchemeKind kind = address::KindOfScheme(parsed.scheme);
    if (kind != SchemeKind::kWeb) Fail("a site of no web address", text, *site);
    const std::string prefix = parsed.scheme + "://";
    if (!site->starts_with(prefix)) Fail("a site does not start with its scheme", text, *site);
    const std::string domain = site->substr(prefix.size());
    if (domain.empty() || !history_host.ends_with(domain)) Fail("a site is no part of its host", text, *site);
  }

  // The origin read back names the same host and port, and the same site.
  if (IsPlainHost(host) && address::KindOfScheme(parsed.scheme) == SchemeKind::kWeb) {
    const address::WebAddress again = address::WebAddress::Parse(origin);
    // Port 8080 must read back as 8080, while port 0 and a missing port must both read back as -1.
    if (!again.parsed || again.host != parsed.host || again.port != (parsed.port > 0 ? parsed.port : -1))
      Fail("the origin does not read back as the same host and port", text, origin);
    if (address::SiteOf(origin) != site) Fail("the origin is of another site", text, origin);
    if (address::HistoryHostOf(origin) != history_host) Fail("the origin is filed under another host", text, origin);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Without a NUL, find gives npos and the whole text is taken, so equal sizes tell CheckParts
  // that there was none.
  const std::string_view up_to_nul = text.substr(0, text.find('\0'));
  CheckScheme(text, up_to_nul);
  CheckParts(text, up_to_nul);
  return 0;
}
