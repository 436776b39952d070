#include "platform/address/web_address.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform::address {

namespace {

// The schemes the browser knows; any other is another program's.
constexpr std::array<std::pair<std::string_view, SchemeKind>, 14> kSchemes = {{
    {"http", SchemeKind::kWeb},
    {"https", SchemeKind::kWeb},
    {"file", SchemeKind::kFile},
    {"about", SchemeKind::kMade},
    {"data", SchemeKind::kMade},
    {"blob", SchemeKind::kMade},
    {"velnor", SchemeKind::kMade},
    {"ftp", SchemeKind::kRetired},
    {"javascript", SchemeKind::kScript},
    {"view-source", SchemeKind::kEngineOwn},
    {"ws", SchemeKind::kEngineOwn},
    {"wss", SchemeKind::kEngineOwn},
    {"resource", SchemeKind::kEngineOwn},
    {"webkit", SchemeKind::kEngineOwn},
}};

// Relaxed: addresses come as people type them and as the engine keeps them
// (a blank, a lone "%" in a path), and those still have a scheme and a host.
// Encoded: only the scheme, host and port are read, so the rest is left
// undecoded and cannot fail the parse (GLib decodes the host either way).
constexpr GUriFlags kParseFlags = static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED);

struct UriUnref {
  void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

void AppendEscape(std::string& text, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
}

// Control characters (C0, DEL, C1) written as the escapes an address would
// have: a host decoded from "%0A" must not break or hide a message's text.
std::string EscapedControls(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (!utf8::IsAsciiControl(byte) && !c1) {
      shown += text[i];
      continue;
    }
    AppendEscape(shown, byte);
    if (c1) AppendEscape(shown, static_cast<unsigned char>(text[++i]));
  }
  return shown;
}

// The host as an origin writes it, read back as the same host: an IPv6
// address in brackets; in any other host (decoded from escapes) what would
// end or split it escaped again.
std::string OriginHost(const std::string& host) {
  if (host.find(':') != std::string::npos && g_hostname_is_ip_address(host.c_str()))
    return "[" + EscapedControls(host) + "]";
  std::string written;
  for (char c : EscapedControls(host)) {
    if (std::string_view(":/?#@[]").find(c) == std::string_view::npos)
      written += c;
    else
      AppendEscape(written, static_cast<unsigned char>(c));
  }
  return written;
}

}  // namespace

std::string SchemeOf(std::string_view text) {
  const std::string terminated(text);
  // Not g_uri_peek_scheme: it keeps every scheme it sees for good, and pages choose schemes.
  GCharPtr scheme(g_uri_parse_scheme(terminated.c_str()));
  return scheme ? Lower(scheme.get()) : "";
}

std::string TypedSchemeOf(std::string_view text) {
  std::string scheme;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme;
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    scheme += g_ascii_tolower(c);
  }
  return "";
}

SchemeKind KindOfScheme(std::string_view lower_scheme) {
  if (lower_scheme.empty()) return SchemeKind::kNone;
  const auto* found =
      std::find_if(kSchemes.begin(), kSchemes.end(), [&](const auto& entry) { return entry.first == lower_scheme; });
  return found == kSchemes.end() ? SchemeKind::kOtherProgram : found->second;
}

WebAddress WebAddress::Parse(std::string_view text) {
  WebAddress address;
  const std::string terminated(text);
  std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(terminated.c_str(), kParseFlags, nullptr));
  if (!uri) return address;
  address.parsed = true;
  address.scheme = g_uri_get_scheme(uri.get());
  if (const char* host = g_uri_get_host(uri.get())) address.host = host;
  address.port = g_uri_get_port(uri.get());
  return address;
}

std::string OriginOf(std::string_view address) {
  const WebAddress parsed = WebAddress::Parse(address);
  if (!parsed.parsed) return EscapedControls(address);
  std::string origin = parsed.scheme;
  if (parsed.host) origin += "://" + OriginHost(*parsed.host);
  if (parsed.port > 0) origin += ":" + std::to_string(parsed.port);
  return origin;
}

std::optional<std::string> SiteOf(std::string_view uri) {
  if (uri.empty() || uri == "about:blank") return std::string();
  const WebAddress parsed = WebAddress::Parse(uri);
  if (!parsed.parsed) return std::nullopt;
  const SchemeKind kind = KindOfScheme(parsed.scheme);
  if (kind == SchemeKind::kFile) return std::string("file:");
  if (kind != SchemeKind::kWeb || !parsed.host || parsed.host->empty()) return std::nullopt;
  const std::string host = Lower(*parsed.host);
  // www.example.com and example.com are one site; 127.0.0.1 and localhost are their own.
  const char* base = soup_tld_get_base_domain(host.c_str(), nullptr);
  return parsed.scheme + "://" + (base ? base : host);
}

std::string HistoryHostOf(std::string_view url) {
  const WebAddress parsed = WebAddress::Parse(url);
  if (!parsed.host || KindOfScheme(parsed.scheme) == SchemeKind::kFile) return {};
  return Lower(*parsed.host);
}

std::string ShownHost(std::string_view address) {
  const WebAddress parsed = WebAddress::Parse(address);
  return EscapedControls(parsed.host && !parsed.host->empty() ? *parsed.host : address);
}

}  // namespace velnor::platform::address
