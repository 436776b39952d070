/*
 * Turns the search prefix, sites and favorites into one HTML document. NewTabJson drops entries
 * that are not web addresses and passes each remaining string through JsonString; NewTabPageHtml
 * embeds the result in a data element, which the page's script parses to create its links as text.
 * The same nonce must reach the policy, the style and the script, or the browser blocks them.
 * IsSiteHost checks what comes back when the page asks for a site to be removed.
 */
#include "webbrowser/new_tab_page.h"

#include <cstdio>

#include "platform/address/web_address.h"
#include "platform/base/utf8_text.h"

namespace velnor {

bool IsNewTabAddress(std::string_view uri) { return uri.starts_with(kNewTabAddress); }

// Invalid UTF-8 is repaired first, so the loop can work byte by byte: bytes of multi-byte
// characters are 0x80 or above and pass through unchanged, apart from the two line separators.
std::string JsonString(std::string_view text) {
  const std::string valid = platform::utf8::MakeValid(text);
  std::string json = "\"";
  json.reserve(valid.size() + 2);
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    // U+2028 and U+2029 end a line in older script parsers.
    if (c == 0xE2 && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(valid[i + 2]) == 0xA8 || static_cast<unsigned char>(valid[i + 2]) == 0xA9)) {
      json += static_cast<unsigned char>(valid[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

namespace {

// The page's script assigns these addresses to href as they stand, so this check is what keeps a
// javascript: address in the history or favorites from becoming a link.
bool IsWebAddress(const std::string& url) {
  return platform::address::SchemeKindOf(url) == platform::address::SchemeKind::kWeb;
}

}  // namespace

std::string NewTabJson(const NewTabContent& content) {
  std::string json = "{\"search\":" + JsonString(content.search_prefix) + ",\"sites\":[";
  bool first = true;
  for (const auto& site : content.sites) {
    if (!IsWebAddress(site.url)) continue;
    json += std::string(first ? "" : ",") + "{\"url\":" + JsonString(site.url) +
            ",\"title\":" + JsonString(site.title) + ",\"host\":" + JsonString(site.host) + "}";
    // Cleared only after an entry is written: when the first of two sites is left out, the second
    // still gets no leading comma.
    first = false;
  }
  json += "],\"favorites\":[";
  first = true;
  for (const auto& favorite : content.favorites) {
    if (!IsWebAddress(favorite.url)) continue;
    json += std::string(first ? "" : ",") + "{\"name\":" + JsonString(favorite.name) +
            ",\"url\":" + JsonString(favorite.url) + "}";
    first = false;
  }
  // Both arrays are present even when empty, because the script loops over them and reads their
  // length without checking that they exist.
  return json + "]}";
}

std::string NewTabPolicy(std::string_view nonce) {
  const std::string n(nonce);
  // img-src admits the icons and also the removal request, which the script sends as an image
  // load. form-action can stay 'none' because the script cancels the form's submit and sets
  // location.href itself. The nonce is inserted unescaped here and in the HTML attributes, so it
  // must hold no quotes, semicolons or spaces.
  return "default-src 'none'; img-src velnor:; style-src 'nonce-" + n + "'; script-src 'nonce-" + n +
         "'; base-uri 'none'; form-action 'none'";
}

namespace {

// The class names title, host, remove and missing are set by the script below, so rename them in
// both places. A missing icon is hidden by visibility rather than display, which keeps its space
// and leaves the titles aligned.
constexpr const char* kStyle = R"css(
body { font-family: "宋体", SimSun, "AR PL UMing CN", sans-serif; margin: 0; background: #f5faff; color: #222; }
main { max-width: 760px; margin: 48px auto; padding: 0 16px; }
#search { display: flex; gap: 8px; margin-bottom: 32px; }
#words { flex: 1; font-size: 16px; padding: 8px; border: 1px solid #8aa4c8; }
#search button { font-size: 16px; padding: 8px 20px; }
h2 { font-size: 14px; color: #555; font-weight: normal; }
#sites { list-style: none; padding: 0; display: grid; grid-template-columns: repeat(4, 1fr); gap: 12px; }
#sites li { position: relative; background: #fff; border: 1px solid #d0dcec; }
#sites a { display: block; padding: 12px 8px; color: inherit; text-decoration: none; overflow: hidden; }
#sites img, #favorites img { width: 16px; height: 16px; vertical-align: middle; margin-right: 6px; }
img.missing { visibility: hidden; }
.title { display: block; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.host { display: block; font-size: 12px; color: #667; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.remove { position: absolute; top: 2px; right: 2px; border: none; background: none; font-size: 14px; cursor: pointer; }
#favorites { border-top: 1px solid #d0dcec; padding-top: 8px; display: flex; flex-wrap: wrap; gap: 12px; }
#favorites a { color: #0645ad; text-decoration: none; }
)css";

// Makes the page from the data as text, never as markup.
constexpr const char* kScript = R"js(
(() => {
  const data = JSON.parse(document.getElementById('data').textContent);
  const words = document.getElementById('words');
  document.getElementById('search').addEventListener('submit', event => {
    event.preventDefault();
    const typed = words.value.trim();
    // Escaped as the address box escapes its searches: all but A-Z a-z 0-9 - . _ ~
    const escaped = encodeURIComponent(typed).replace(/[!'()*]/g, c => '%' + c.charCodeAt(0).toString(16).toUpperCase());
    if (typed) location.href = data.search + escaped;
  });
  const icon = url => {
    const image = document.createElement('img');
    image.alt = '';
    image.addEventListener('error', () => image.classList.add('missing'));
    image.src = 'velnor://newtab/icon?url=' + encodeURIComponent(url);
    return image;
  };
  const text = (kind, words) => {
    const span = document.createElement('span');
    span.className = kind;
    span.textContent = words;
    return span;
  };
  const sites = document.getElementById('sites');
  const none = document.getElementById('no-sites');
  for (const site of data.sites) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = site.url;
    link.append(icon(site.url), text('title', site.title || site.host), text('host', site.host));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'remove';
    remove.textContent = '×';
    remove.title = '不再显示此网站';
    remove.setAttribute('aria-label', '不再显示 ' + site.host);
    remove.addEventListener('click', event => {
      if (!event.isTrusted) return;
      new Image().src = 'velnor://newtab/remove?site=' + encodeURIComponent(site.host);
      item.remove();
      none.hidden = sites.children.length > 0;
    });
    item.append(link, remove);
    sites.append(item);
  }
  none.hidden = data.sites.length > 0;
  const favorites = document.getElementById('favorites');
  for (const favorite of data.favorites) {
    const link = document.createElement('a');
    link.href = favorite.url;
    link.append(icon(favorite.url), text('name', favorite.name));
    favorites.append(link);
  }
  favorites.hidden = data.favorites.length === 0;
})();
)js";

}  // namespace

std::string NewTabPageHtml(const NewTabContent& content, std::string_view nonce) {
  const std::string n(nonce);
  std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">";
  // A policy in a meta element governs only what follows it, so it has to stand before the style
  // and the scripts.
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + NewTabPolicy(nonce) + "\">";
  html += "<title>" + std::string(kNewTabTitle) + "</title>";
  html += "<style nonce=\"" + n + "\">" + kStyle + "</style></head><body><main>";
  html +=
      "<form id=\"search\" role=\"search\"><input id=\"words\" type=\"search\" aria-label=\"搜索网页\" "
      "placeholder=\"搜索网页\" autocomplete=\"off\"><button type=\"submit\">搜索</button></form>";
  html += "<section aria-labelledby=\"sites-heading\"><h2 id=\"sites-heading\">最常访问</h2><ul id=\"sites\"></ul>";
  // Starts hidden; the script shows it when there are no sites, and again once the user removes
  // the last one.
  html += "<p id=\"no-sites\" hidden>浏览过的网站会显示在这里。</p></section>";
  html += "<nav id=\"favorites\" aria-label=\"收藏夹栏\"></nav></main>";
  // The data is JSON text; its "<" is escaped, so it cannot end the element.
  html += "<script id=\"data\" type=\"application/json\">" + NewTabJson(content) + "</script>";
  // Comes last because it runs as soon as it is parsed and looks up the form, the lists and the
  // data element by id.
  html += "<script nonce=\"" + n + "\">" + kScript + "</script></body></html>";
  return html;
}

// Takes "example.com:8080" and "[::1]:8080", but refuses "Example.com" for its capital and
// "a.com/b" for its slash. An empty host is refused too, which covers a removal request without a
// site parameter.
bool IsSiteHost(std::string_view host) {
  // The longest port, ":65535", adds 6 characters to the 253, making 259.
  constexpr std::size_t kLongestHost = 260;  // 253 for the name, a port
  if (host.empty() || host.size() > kLongestHost) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                         c == '[' || c == ']' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace velnor
