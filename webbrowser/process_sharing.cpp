/*
 * Reduces an address to the key that decides which tabs may share a web process.
 */
#include "webbrowser/process_sharing.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <memory>

namespace velnor {

std::optional<std::string> SiteOf(std::string_view uri) {
  if (uri.empty() || uri == "about:blank") return std::string();
  const std::string text(uri);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr),
                                                       &g_uri_unref);
  if (!parsed) return std::nullopt;
  std::unique_ptr<char, decltype(&g_free)> lower(g_ascii_strdown(g_uri_get_scheme(parsed.get()), -1), &g_free);
  const std::string scheme_lower = lower.get();
  if (scheme_lower == "file") return std::string("file:");
  if (scheme_lower != "http" && scheme_lower != "https") return std::nullopt;
  const char* host = g_uri_get_host(parsed.get());
  if (!host || !*host) return std::nullopt;
  std::unique_ptr<char, decltype(&g_free)> host_lower(g_ascii_strdown(host, -1), &g_free);
  // www.example.com and example.com are one site; 127.0.0.1 and localhost are their own.
  const char* base = soup_tld_get_base_domain(host_lower.get(), nullptr);
  return scheme_lower + "://" + (base ? base : host_lower.get());
}

}  // namespace velnor
