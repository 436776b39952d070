/*
 * Turns a load error into a small HTML page. ProblemOf sorts the GError into a LoadProblem,
 * WordsFor picks the title, the explanation and whether a retry is offered, and ErrorPageHtml puts
 * them together. Address and detail can hold arbitrary text, so they pass through EscapedPageText
 * on their way into the markup.
 */
#include "webbrowser/error_page.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/utf8_text.h"

namespace velnor {

namespace {

std::string HostOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : address;
  if (uri) g_uri_unref(uri);
  return host;
}

struct Words {
  const char* title;
  std::string explanation;
  bool retry;
};

Words WordsFor(LoadProblem problem, const std::string& host) {
  switch (problem) {
    case LoadProblem::kCannotConnect:
      return {"无法连接到网站", "无法连接到 " + host + "。该网站可能暂时无法访问，或者网络连接有问题。", true};
    case LoadProblem::kNameNotFound:
      return {"找不到该网站", "找不到 " + host + " 的服务器地址。请检查地址是否拼写正确，以及网络是否已连接。", true};
    case LoadProblem::kTimedOut:
      return {"连接超时", host + " 响应时间过长。该网站可能太忙，或者网络连接太慢。", true};
    case LoadProblem::kCertificate:
      return {"此网站的连接不安全",
              host + " 的安全证书有问题（可能已过期、不受信任或与网站不符）。有人可能试图冒充该网站来窃取您的信息，"
                     "因此Velnor浏览器没有打开此网页。",
              false};
    case LoadProblem::kOther:
      break;
  }
  return {"无法打开此网页", "打开 " + host + " 上的网页时出错。", true};
}

}  // namespace

std::string EscapedPageText(const std::string& text) {
  // g_markup_escape_text needs valid UTF-8, so the repair comes first. With -1 it reads up to the
  // first NUL.
  const std::string valid = platform::utf8::MakeValid(text);
  gchar* escaped = g_markup_escape_text(valid.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

LoadProblem ProblemOf(const GError* error) {
  if (!error) return LoadProblem::kOther;
  // The domain is checked before the code because code numbers mean something only within their
  // domain.
  if (error->domain == G_TLS_ERROR) return LoadProblem::kCertificate;
  if (error->domain == G_RESOLVER_ERROR) return LoadProblem::kNameNotFound;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_TIMED_OUT: return LoadProblem::kTimedOut;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED: return LoadProblem::kCannotConnect;
      // A missing host can also arrive as an I/O error; it gets the same answer as a resolver
      // error.
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadProblem::kNameNotFound;
      default: break;
    }
  }
  return LoadProblem::kOther;
}

std::string ErrorPageHtml(LoadProblem problem, const std::string& address, const std::string& detail) {
  const Words words = WordsFor(problem, HostOf(address));
  // The policy forbids loading anything from elsewhere. Inline script has to stay allowed, or the
  // onclick of the retry button would not run. Text added to this page must be escaped like the
  // rest.
  std::string html =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">"
      "<title>" + EscapedPageText(words.title) + "</title><style>"
      "body{font-family:sans-serif;margin:12% auto;max-width:40em;padding:0 2em;color:#333}"
      "h1{font-size:1.5em;font-weight:normal}p.address{color:#666;word-break:break-all}"
      "p.detail{color:#888;font-size:.85em}button{font-size:1em;padding:.4em 1.4em}"
      "</style></head><body><main role=\"alert\"><h1>" + EscapedPageText(words.title) + "</h1><p>" +
      EscapedPageText(words.explanation) + "</p><p class=\"address\">" + EscapedPageText(address) + "</p>";
  if (!detail.empty()) html += "<p class=\"detail\">" + EscapedPageText(detail) + "</p>";
  if (words.retry) html += "<p><button id=\"retry\" onclick=\"location.reload()\">重试</button></p>";
  html += "</main></body></html>";
  return html;
}

}  // namespace velnor
