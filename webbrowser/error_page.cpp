/*
 * Turns a failed load into a page the user can read. ProblemOf sorts the engine's error, first by
 * domain and then by code, into a LoadProblem; ErrorPageHtml takes the title, explanation and
 * retry choice for it from WordsFor and builds the document. UsesRefusedPort checks for one of
 * these problems from the address alone, with no error at hand. Text stays plain until
 * ErrorPageHtml, which passes each variable piece through EscapedPageText, so the wording
 * functions must not escape anything themselves.
 */
#include "webbrowser/error_page.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>

#include "platform/address/web_address.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor {

namespace {

// The Fetch standard's bad ports, which the engine refuses too (measured:
// of every port from 0 to 65535, these and only these).
constexpr std::array<int, 83> kRefusedPorts = {
    0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,   43,
    53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,  117,  119,
    123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,  530,  531,
    532,  540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049,
    3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

using platform::address::SchemeKind;
using platform::address::WebAddress;

// The file a file: address names, else the address.
std::string FileOf(const std::string& address) {
  // Gives null for an address that is not a local file address, and the address itself is then
  // shown. File names are raw bytes, hence the conversion to valid UTF-8.
  GCharPtr path(g_filename_from_uri(address.c_str(), nullptr, nullptr));
  return path ? platform::utf8::MakeValid(path.get()) : address;
}

struct Words {
  std::string title;
  std::string explanation;
  bool retry;
};

Words WordsFor(LoadProblem problem, const std::string& address) {
  const WebAddress parts = WebAddress::Parse(address);
  const std::string host = platform::address::ShownHost(address);
  // There is no default case, so a compiler can point out a LoadProblem added without words;
  // kOther leaves the switch for the general text at the end.
  switch (problem) {
    case LoadProblem::kCannotConnect:
      return {"无法连接到网站", host + " 拒绝了连接请求。该网站可能暂时停止了服务，或者地址中的端口不对。", true};
    case LoadProblem::kNameNotFound:
      return {"找不到该网站", "找不到 " + host + " 的服务器地址。请检查地址是否拼写正确，以及网络是否已连接。", true};
    case LoadProblem::kTimedOut: return {"连接超时", host + " 响应时间过长。该网站可能太忙，或者网络连接太慢。", true};
    case LoadProblem::kNetworkUnreachable:
      return {"无法访问网络", "无法到达 " + host + " 所在的网络。请检查网络连接、代理服务器和防火墙的设置。", true};
    case LoadProblem::kConnectionCut:
      return {"连接已中断", "与 " + host + " 的连接意外中断，网页没有完整收到。请稍后重试。", true};
    case LoadProblem::kSecureConnection:
      return {"无法建立安全连接",
              "无法与 " + host + " 建立安全连接。该网站可能不支持安全连接，或者使用的加密方式已不再安全。", true};
    case LoadProblem::kCertificate:
      return {"此网站的连接不安全",
              host +
                  " 的安全证书有问题（可能已过期、不受信任或与网站不符）。有人可能试图冒充该网站来窃取您的信息，"
                  "因此Velnor浏览器没有打开此网页。",
              false};
    case LoadProblem::kProxy:
      return {"代理服务器出错",
              "无法通过代理服务器打开 " + host + " 上的网页。请检查代理服务器的设置，以及是否需要登录代理服务器。",
              true};
    case LoadProblem::kBadResponse:
      return {"网站的响应无效", host + " 返回的内容无法识别，网页无法显示。该网站可能出了故障。", true};
    case LoadProblem::kTooManyRedirects:
      return {"重定向次数过多",
              host + " 上的网页不断把浏览器转到其他地址，无法打开。清除该网站的 Cookie 有时可以解决此问题。", true};
    case LoadProblem::kBadAddress:
      // No retry where the address itself is the problem: loading it again would end the same way.
      return {"地址无效", "此地址的格式不正确，或者不是网页的地址。请检查地址是否输入正确。", false};
    case LoadProblem::kUnsupportedScheme:
      return {"无法打开此类地址", "Velnor浏览器不能打开以“" + parts.scheme + ":”开头的地址。", false};
    case LoadProblem::kFileNotFound:
      return {"找不到文件", "找不到文件 " + FileOf(address) + "。该文件可能已被移动、重命名或删除。", true};
    case LoadProblem::kFileDenied: return {"无法读取文件", "没有读取文件 " + FileOf(address) + " 的权限。", true};
    case LoadProblem::kRefusedPort:
      return {"此地址使用的端口被限制",
              "此地址使用端口 " + std::to_string(parts.port) +
                  "。该端口通常用于电子邮件、文件传输、远程登录等其他服务，而不是网页；为了防止网页借此攻击这些服务，"
                  "Velnor浏览器不打开这类端口上的地址。",
              false};
    case LoadProblem::kOther: break;
  }
  return {"无法打开此网页", "打开 " + host + " 上的网页时出错。", true};
}

LoadProblem IoProblem(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED: return LoadProblem::kCannotConnect;
    case G_IO_ERROR_HOST_NOT_FOUND: return LoadProblem::kNameNotFound;
    case G_IO_ERROR_TIMED_OUT: return LoadProblem::kTimedOut;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE: return LoadProblem::kNetworkUnreachable;
    // GLib defines this with the same value as G_IO_ERROR_BROKEN_PIPE, so a separate case for that
    // name would not compile.
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a reset by the other side
    case G_IO_ERROR_PARTIAL_INPUT:
    case G_IO_ERROR_NOT_CONNECTED: return LoadProblem::kConnectionCut;
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED: return LoadProblem::kProxy;
    case G_IO_ERROR_INVALID_DATA: return LoadProblem::kBadResponse;
    // This is a missing file; a host name that cannot be found has its own code above.
    case G_IO_ERROR_NOT_FOUND: return LoadProblem::kFileNotFound;
    case G_IO_ERROR_PERMISSION_DENIED: return LoadProblem::kFileDenied;
    default: return LoadProblem::kOther;
  }
}

LoadProblem SessionProblem(int code) {
  switch (code) {
    case SOUP_SESSION_ERROR_PARSING:
    case SOUP_SESSION_ERROR_ENCODING:
    case SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION:
    case SOUP_SESSION_ERROR_REDIRECT_BAD_URI: return LoadProblem::kBadResponse;
    case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
    // Restarts share the redirect wording: in both cases the session gave up after sending the
    // request again too often.
    case SOUP_SESSION_ERROR_TOO_MANY_RESTARTS: return LoadProblem::kTooManyRedirects;
    default: return LoadProblem::kOther;
  }
}

}  // namespace

std::string EscapedPageText(const std::string& text) {
  // g_markup_escape_text expects valid UTF-8, so the repair has to come before the escaping.
  const std::string valid = platform::utf8::MakeValid(text);
  gchar* escaped = g_markup_escape_text(valid.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

LoadProblem ProblemOf(const GError* error, const std::string& address) {
  if (!error) return LoadProblem::kOther;
  const int code = error->code;
  // Codes are only unique within their domain, so the domain is compared before a code is read. An
  // I/O error is settled here, even when IoProblem knows no better than kOther.
  if (error->domain == G_IO_ERROR) return IoProblem(code);
  // Whatever the resolver's code, a temporary failure included, the user is told the name was not
  // found.
  if (error->domain == G_RESOLVER_ERROR) return LoadProblem::kNameNotFound;
  // Only a bad certificate gets the certificate page, which offers no retry; other TLS errors
  // count as a failed secure connection, which does.
  if (error->domain == G_TLS_ERROR)
    return code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadProblem::kCertificate : LoadProblem::kSecureConnection;
  if (error->domain == SOUP_SESSION_ERROR) return SessionProblem(code);
  // Unlike the domains above, policy and network errors with a code not listed here run on to the
  // scheme check and then to kOther.
  if (error->domain == WEBKIT_POLICY_ERROR) {
    if (code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT) return LoadProblem::kRefusedPort;
    if (code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) return LoadProblem::kBadAddress;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    if (code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) return LoadProblem::kFileNotFound;
    if (code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) return LoadProblem::kUnsupportedScheme;
  }
  // The engine no longer loads FTP, and says so only in its own words.
  if (platform::address::KindOfScheme(WebAddress::Parse(address).scheme) == SchemeKind::kRetired)
    return LoadProblem::kUnsupportedScheme;
  return LoadProblem::kOther;
}

bool UsesRefusedPort(const std::string& address) {
  const WebAddress parts = WebAddress::Parse(address);
  // Other schemes are let through before the port is looked at. For an http address, port 25 is in
  // the list and gives true, while 8080 is not and gives false.
  if (platform::address::KindOfScheme(parts.scheme) != SchemeKind::kWeb) return false;
  return std::find(kRefusedPorts.begin(), kRefusedPorts.end(), parts.port) != kRefusedPorts.end();
}

std::string ErrorPageHtml(LoadProblem problem, const std::string& address, const std::string& detail) {
  const Words words = WordsFor(problem, address);
  // The policy blocks loading from anywhere; inline script and style stay allowed because the
  // retry button's onclick and the style block below depend on them.
  std::string html =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">"
      "<title>" +
      EscapedPageText(words.title) +
      "</title><style>"
      "body{font-family:sans-serif;margin:12% auto;max-width:40em;padding:0 2em;color:#333}"
      "h1{font-size:1.5em;font-weight:normal}p.address{color:#666;word-break:break-all}"
      "p.detail{color:#888;font-size:.8em;word-break:break-all}button{font-size:1em;padding:.4em 1.4em}"
      "</style></head><body><main role=\"alert\"><h1>" +
      EscapedPageText(words.title) + "</h1><p id=\"why\">" + EscapedPageText(words.explanation) +
      "</p><p class=\"address\">" + EscapedPageText(address) + "</p>";
  // Reloads the document's own location, so it retries the failed address only if the page was
  // loaded under that address.
  if (words.retry) html += "<p><button id=\"retry\" onclick=\"location.reload()\">重试</button></p>";
  // The engine's own words, in whatever language it speaks, only for those who ask.
  if (!detail.empty()) html += "<p class=\"detail\" id=\"detail\">技术细节：" + EscapedPageText(detail) + "</p>";
  html += "</main></body></html>";
  return html;
}

}  // namespace velnor
