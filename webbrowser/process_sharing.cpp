#include "webbrowser/process_sharing.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <memory>

#include "webbrowser/browser_control.h"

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

// Which web process a browser's page runs in.
void BrowserControl::ChooseProcess(BrowserControl* host, const std::string& uri) {
  if (view_) return;
  if (host && host != this) process_ = host->process_;
  if (const auto site = SiteOf(uri); site && process_->site.empty()) process_->site = *site;
  if (host && host != this) {
    MakeView(host->View());
  } else {
    MakeUnrelatedView(UriToLoad(uri));
  }
}

void BrowserControl::FollowProcess(const std::string& committed_uri) {
  const auto site = SiteOf(committed_uri);
  if (site && site->empty()) return;  // a blank page goes anywhere
  if (!site) {
    // A page of no site (data:, other schemes) keeps its process to itself.
    if (process_->offered) process_ = std::make_shared<ProcessGroup>(ProcessGroup{"", false});
    return;
  }
  if (process_->site.empty()) {
    process_->site = *site;
  } else if (process_->site != *site) {
    // The engine moves a page that goes to another site into another process.
    process_ = std::make_shared<ProcessGroup>(ProcessGroup{*site, process_->offered});
  }
}

}  // namespace velnor
