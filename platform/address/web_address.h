#pragma once
// Web addresses, read one way everywhere: their parts, the site and origin
// they belong to, what kind of scheme they have and who opens it, and the
// names the browser shows for them.
#include <optional>
#include <string>
#include <string_view>

namespace velnor::platform::address {

// What a scheme is to the browser; one table (web_address.cpp) holds them.
enum class SchemeKind {
  kNone,          // no scheme at all
  kWeb,           // http, https: sites, origins, refused ports
  kFile,          // file
  kMade,          // about, data, blob, velnor: pages made in the browser, not fetched
  kRetired,       // ftp: the engine answers it with an error of its own
  kScript,        // javascript
  kEngineOwn,     // view-source, ws, wss, resource, webkit: the engine's own
  kOtherProgram,  // any other: the desktop's program for it opens it
};

// The scheme of `text` in lower case, "" when it has none (a letter, then
// letters, digits, "+", "-" or ".", then ":"), blanks counting as no scheme.
std::string SchemeOf(std::string_view text);
// The same, read as the engine reads a typed address: tabs and line breaks
// inside it do not count ("ht\ttp:" is http).
std::string TypedSchemeOf(std::string_view text);
SchemeKind KindOfScheme(std::string_view lower_scheme);
inline SchemeKind SchemeKindOf(std::string_view text) { return KindOfScheme(SchemeOf(text)); }

// Typed into the address box, an address of this kind opens as it is.
inline bool OpensAsTyped(SchemeKind kind) {
  return kind == SchemeKind::kWeb || kind == SchemeKind::kFile || kind == SchemeKind::kMade ||
         kind == SchemeKind::kRetired;
}
// Pages of this kind come from a place (a site, the disk): they have a site.
inline bool HasSites(SchemeKind kind) { return kind == SchemeKind::kWeb || kind == SchemeKind::kFile; }
// An address of this kind leads back to somewhere (the history keeps it):
// all but pages made in the browser and scripts.
inline bool LeadsSomewhere(SchemeKind kind) { return kind != SchemeKind::kMade && kind != SchemeKind::kScript; }
// The browser's own new-tab page (a page it makes, on a scheme of its own).
inline constexpr std::string_view kNewTabPageAddress = "velnor://newtab/";
// Whether `uri` is for another program (mailto:, tel:, magnet: ...): a
// well-formed scheme the browser does not show itself.
inline bool IsOtherProgramsAddress(std::string_view uri) { return SchemeKindOf(uri) == SchemeKind::kOtherProgram; }

// The parts of an address the browser reads. Parsing stops at a NUL byte.
struct WebAddress {
  bool parsed = false;              // false: no absolute address GLib can read
  std::string scheme;               // lower case
  std::optional<std::string> host;  // as written, escapes decoded, IDN as punycode; none without "//"
  int port = -1;                    // -1: none given

  static WebAddress Parse(std::string_view text);
};

// The origin the bars name a page by, "https://example.com:8080": scheme,
// host (IPv6 in brackets) and a port given; just the scheme for an address
// without a host ("about"); the address itself when it cannot be read.
// Control characters in it are written as %XX escapes.
std::string OriginOf(std::string_view address);

// The site of `uri`: "" for a blank page (empty, about:blank); for http and
// https the scheme and the registrable domain of the lower-case host (the
// host itself for IP addresses and names like localhost); "file:" for file
// addresses; nothing for every other address (data:, other schemes), or one
// that cannot be read or names no host.
std::optional<std::string> SiteOf(std::string_view uri);

// The host the history groups a page under: lower case, "" for file
// addresses and for those with no host.
std::string HistoryHostOf(std::string_view url);

// The name messages give the place an address leads to ("正在连接 …", the
// error pages): its host as written, or the whole address when it has none;
// control characters in it written as %XX escapes.
std::string ShownHost(std::string_view address);

}  // namespace velnor::platform::address
