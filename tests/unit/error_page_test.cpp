// The page shown for a load that failed: the kind of failure, in Chinese,
// and the failed address only ever as text.
#include "webbrowser/error_page.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "webbrowser/page_requests.h"

namespace velnor {
namespace {

// Each row goes through both steps: the error and the address give a problem, and the problem
// gives the title, the explanation and whether a retry is offered.
TEST(ErrorPageTest, EachFailureIsExplainedInChineseWithTheEnginesWordsOnlyAsTechnicalDetail) {
  struct Case {
    GQuark domain;
    int code;
    LoadProblem problem;
    const char* title;
    const char* explains;  // a part of the explanation
    bool retry;
  };
  // All rows share one address on port 8443, which is why the row for a restricted port expects
  // that number in its text. Retry is off for the certificate, the bad address, the restricted
  // port and the unknown scheme.
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadProblem::kCannotConnect, "无法连接到网站", "拒绝了连接请求",
       true},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadProblem::kNameNotFound, "找不到该网站", "服务器地址", true},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadProblem::kNameNotFound, "找不到该网站", "服务器地址",
       true},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadProblem::kTimedOut, "连接超时", "响应时间过长", true},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadProblem::kNetworkUnreachable, "无法访问网络", "所在的网络",
       true},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, LoadProblem::kConnectionCut, "连接已中断", "意外中断", true},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, LoadProblem::kConnectionCut, "连接已中断", "没有完整收到", true},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadProblem::kCertificate, "此网站的连接不安全", "安全证书", false},
      {G_TLS_ERROR, G_TLS_ERROR_MISC, LoadProblem::kSecureConnection, "无法建立安全连接", "安全连接", true},
      {G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, LoadProblem::kProxy, "代理服务器出错", "代理服务器的设置", true},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, LoadProblem::kBadResponse, "网站的响应无效", "无法识别", true},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, LoadProblem::kTooManyRedirects, "重定向次数过多",
       "其他地址", true},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, LoadProblem::kBadAddress, "地址无效", "格式不正确",
       false},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, LoadProblem::kRefusedPort,
       "此地址使用的端口被限制", "端口 8443", false},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, LoadProblem::kUnsupportedScheme, "无法打开此类地址",
       "“https:”开头", false},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, LoadProblem::kOther, "无法打开此网页", "example.com", true},
  };
  for (const Case& c : cases) {
    // The message holds markup on purpose, to show that it reaches the page only escaped.
    GError* error = g_error_new_literal(c.domain, c.code, "Engine <b>words</b>");
    EXPECT_EQ(ProblemOf(error, "https://example.com:8443/page"), c.problem) << c.title;
    const std::string html = ErrorPageHtml(c.problem, "https://example.com:8443/page", error->message);
    EXPECT_NE(html.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << html;
    EXPECT_NE(html.find(c.explains), std::string::npos) << c.title << ": " << html;
    EXPECT_NE(html.find("技术细节：Engine &lt;b&gt;words&lt;/b&gt;"), std::string::npos) << c.title;
    // The search covers the whole page, so the page's own markup may not use this bare tag either.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // Compared both ways: a missing button fails, and so does a button on a page that should have
    // none.
    EXPECT_EQ(html.find("id=\"retry\"") != std::string::npos, c.retry) << c.title;
    // The expectations above do not leave the test when they fail, so the error is freed either
    // way.
    g_error_free(error);
  }
  // A page with nothing from the engine has no technical line.
  EXPECT_EQ(ErrorPageHtml(LoadProblem::kRefusedPort, "http://a.example:9/", "").find("技术细节"), std::string::npos);
}

// The address takes part in the decision as well as the error: here it is a file or an FTP
// address, and the page has to speak of a file or name the scheme.
TEST(ErrorPageTest, FilesAndAddressesOfOtherKindsAreNamedForWhatTheyAre) {
  GError* missing = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such file");
  EXPECT_EQ(ProblemOf(missing, "file:///home/%E5%BC%A0/a.html"), LoadProblem::kFileNotFound);
  // The path is shown decoded, so that %E5%BC%A0 reads as 张.
  EXPECT_NE(
      ErrorPageHtml(LoadProblem::kFileNotFound, "file:///home/%E5%BC%A0/a.html", "").find("找不到文件 /home/张/a.html"),
      std::string::npos);
  g_error_free(missing);
  GError* denied = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Permission denied");
  EXPECT_EQ(ProblemOf(denied, "file:///etc/shadow"), LoadProblem::kFileDenied);
  g_error_free(denied);
  // The engine no longer loads FTP, and says so only in its own words.
  GError* ftp = g_error_new_literal(g_quark_from_static_string("WebKitInternal"), 0, "FTP URLs are disabled");
  EXPECT_EQ(ProblemOf(ftp, "ftp://files.example/a.zip"), LoadProblem::kUnsupportedScheme);
  // The engine's message has FTP only in capitals, so the small "ftp:" looked for here cannot come
  // from it.
  EXPECT_NE(ErrorPageHtml(LoadProblem::kUnsupportedScheme, "ftp://files.example/a.zip", ftp->message).find("“ftp:”"),
            std::string::npos);
  g_error_free(ftp);
}

TEST(ErrorPageTest, OnlyHttpAddressesOnTheRefusedPortsAreRefused) {
  // The scheme matches in any case, the slash after the port may be absent, and port 0 is refused
  // as well. The query with %C4%E3 does not decode to valid UTF-8, and that must not keep the port
  // from being read.
  for (const char* address :
       {"http://127.0.0.1:25/", "https://mail.example:465/", "http://x.example:0/", "http://x.example:1",
        "HTTP://x.example:6697/", "http://x.example:10080/a?b", "http://x.example:25/?q=%C4%E3"})  // a GBK query
    EXPECT_TRUE(UsesRefusedPort(address)) << address;
  // Port 6698 sits right beside the refused 6697, which fixes the edge of that range. FTP on port
  // 21 shows that other schemes are left alone, and text that is no address gives false.
  for (const char* address :
       {"http://x.example/", "http://x.example:80/", "https://x.example:443/", "http://x.example:8080/",
        "http://x.example:6698/", "ftp://x.example:21/", "file:///tmp/a.html", "about:blank", "no address", ""})
    EXPECT_FALSE(UsesRefusedPort(address)) << address;
}

TEST(ErrorPageTest, TheAddressAndTheMessageAreTextNeverMarkup) {
  // The message ends in a byte that is not valid UTF-8, for the validity check at the end.
  const std::string html = ErrorPageHtml(LoadProblem::kOther, "http://x.example/<script>alert(1)</script>\"'&",
                                         "<img src=x onerror=alert(2)>\xff");
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // The text must still be there in escaped form; without this, a page that simply dropped it
  // would pass the two checks above.
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
  EXPECT_TRUE(g_utf8_validate(html.c_str(), static_cast<gssize>(html.size()), nullptr));
}

TEST(ErrorPageTest, OnlyOtherProgramsSchemesGoToOtherPrograms) {
  // These schemes are matched in any case, as the capital MAILTO shows.
  for (const char* address : {"mailto:a@b.example", "tel:+861234", "magnet:?xt=urn:btih:abc", "MAILTO:x", "irc://x"})
    EXPECT_TRUE(IsOtherProgramsAddress(address)) << address;
  // Script, data and blob addresses are not handed to another program, and neither is text without
  // a scheme.
  for (const char* address : {"http://x/", "HTTPS://x/", "about:blank", "file:///tmp", "javascript:1", "data:,x",
                              "blob:http://x/1", "no scheme", ""})
    EXPECT_FALSE(IsOtherProgramsAddress(address)) << address;
}

// The clock is passed in as microseconds. Only the moment of the last answer counts, so the time a
// dialog stayed open does not use up the three seconds.
TEST(ErrorPageTest, ADialogSoonAfterTheUsersAnswerOffersToBlockMoreHoweverLongTheLastWasRead) {
  const gint64 second = G_USEC_PER_SEC;
  struct Case {
    const char* what;
    gint64 answered;  // -1: nothing answered yet
    gint64 next;
    bool offer;
  };
  // The edge is exact: answered at 10 s, a dialog 2,999,999 microseconds later is too soon, and
  // one 3,000,000 later is not.
  const Case cases[] = {
      {"the page's first dialog", -1, 0, false},
      {"right after the answer", 1 * second, 1 * second, true},
      {"just under three seconds on", 10 * second, 13 * second - 1, true},
      {"three seconds on", 10 * second, 13 * second, false},
      {"long after", 10 * second, 60 * second, false},
      // Read for a minute and answered: the next one at once is still too soon.
      {"after a minute's reading", 60 * second, 60 * second + second / 2, true},
  };
  for (const Case& c : cases) {
    DialogFlood flood;
    // With -1 nothing is answered, and a first dialog at time 0 must not be too soon. An
    // unanswered state therefore cannot be treated as an answer at time 0.
    if (c.answered >= 0) flood.Answered(c.answered);
    EXPECT_EQ(flood.TooSoon(c.next), c.offer) << c.what;
  }
  // Measured from the last answer, not the first.
  DialogFlood flood;
  flood.Answered(0);
  // Only 1 second separates this answer from the dialog at 21. Counted from the answer at 0 it
  // would be 21 seconds, and no offer would be made.
  flood.Answered(20 * second);
  EXPECT_TRUE(flood.TooSoon(21 * second));
}

}  // namespace
}  // namespace velnor
