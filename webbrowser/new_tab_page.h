#pragma once
// The new-tab page: a page the browser makes itself, on a scheme of its own,
// with a search box, the most visited sites and the top-level favorites.
//
// Everything it shows from the history and the favorites is outside input:
// it goes into the page as JSON data, and the page's own script makes the
// elements from it as text. The page asks the browser for icons and for a
// site to be taken off through requests on the scheme that only a view
// showing the page itself may make.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/address/web_address.h"

namespace velnor {

inline constexpr std::string_view kNewTabScheme = "velnor";
inline constexpr std::string_view kNewTabAddress = platform::address::kNewTabPageAddress;
// The caption of its tab and its title.
inline constexpr std::string_view kNewTabTitle = "新标签页";

// Whether `uri` is the new-tab page (or one of its requests).
bool IsNewTabAddress(std::string_view uri);

struct NewTabContent {
  // The configured search: this, then the words percent-encoded.
  std::string search_prefix;
  struct Site {
    std::string url;
    std::string title;
    std::string host;
  };
  std::vector<Site> sites;
  struct Favorite {
    std::string name;
    std::string url;
  };
  std::vector<Favorite> favorites;
};

// `text` as a JSON string that is safe inside a page's script element: valid
// UTF-8, and no "<", ">", "&" or line separator left as itself.
std::string JsonString(std::string_view text);
// The content as the JSON the page reads. Only web addresses (http, https)
// are kept as links; anything else is left out.
std::string NewTabJson(const NewTabContent& content);
// The whole page; its style and script carry `nonce`, the only ones its
// policy lets run.
std::string NewTabPageHtml(const NewTabContent& content, std::string_view nonce);
// The page's Content-Security-Policy for `nonce`: nothing from outside the
// browser, its own script and style only.
std::string NewTabPolicy(std::string_view nonce);

// Whether `host` may be what the page asks to take off: a host name as the
// history keeps it (lower case letters, digits, ".", "-", an IPv6 address in
// brackets, a port), of a bounded length.
bool IsSiteHost(std::string_view host);

// What the page needs from the browser, given by its window.
struct NewTabSource {
  std::function<NewTabContent()> content;
  // The user took `host` off the most visited (checked with IsSiteHost).
  std::function<void(const std::string& host)> remove_site;
};

// Serves the page on `context` (once per context; a later call only changes
// the source). An empty source serves an empty page.
void ServeNewTabPage(WebKitWebContext* context, NewTabSource source);

}  // namespace velnor
