// The page shown for a load that failed: the kind of failure, in Chinese,
// and the failed address only ever as text.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "webbrowser/error_page.h"
#include "webbrowser/page_requests.h"

namespace velnor {
namespace {

TEST(ErrorPageTest, EachFailureIsNamedAndTheCertificatePageOffersNoWayIn) {
  struct Case {
    GQuark domain;
    int code;
    LoadProblem problem;
    const char* words;
  };
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadProblem::kCannotConnect, "无法连接到网站"},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadProblem::kNameNotFound, "找不到该网站"},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadProblem::kTimedOut, "连接超时"},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadProblem::kCertificate, "此网站的连接不安全"},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, LoadProblem::kOther, "无法打开此网页"},
  };
  for (const Case& c : cases) {
    GError* error = g_error_new_literal(c.domain, c.code, "engine message");
    EXPECT_EQ(ProblemOf(error), c.problem) << c.words;
    const std::string html = ErrorPageHtml(ProblemOf(error), "https://example.com/page", error->message);
    EXPECT_NE(html.find(std::string("<title>") + c.words + "</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("example.com"), std::string::npos);
    EXPECT_EQ(html.find("id=\"retry\"") == std::string::npos, c.problem == LoadProblem::kCertificate) << c.words;
    g_error_free(error);
  }
}

TEST(ErrorPageTest, TheAddressAndTheMessageAreTextNeverMarkup) {
  const std::string html = ErrorPageHtml(LoadProblem::kOther, "http://x.example/<script>alert(1)</script>\"'&",
                                         "<img src=x onerror=alert(2)>\xff");
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
  EXPECT_TRUE(g_utf8_validate(html.c_str(), static_cast<gssize>(html.size()), nullptr));
}

TEST(ErrorPageTest, OnlyOtherProgramsSchemesGoToOtherPrograms) {
  for (const char* address : {"mailto:a@b.example", "tel:+861234", "magnet:?xt=urn:btih:abc", "MAILTO:x", "irc://x"})
    EXPECT_TRUE(IsOtherProgramsAddress(address)) << address;
  for (const char* address : {"http://x/", "HTTPS://x/", "about:blank", "file:///tmp", "javascript:1", "data:,x",
                              "blob:http://x/1", "no scheme", ""})
    EXPECT_FALSE(IsOtherProgramsAddress(address)) << address;
}

TEST(ErrorPageTest, ADialogSoonAfterTheUsersAnswerOffersToBlockMoreHoweverLongTheLastWasRead) {
  const gint64 second = G_USEC_PER_SEC;
  struct Case {
    const char* what;
    gint64 answered;  // -1: nothing answered yet
    gint64 next;
    bool offer;
  };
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
    if (c.answered >= 0) flood.Answered(c.answered);
    EXPECT_EQ(flood.TooSoon(c.next), c.offer) << c.what;
  }
  // Measured from the last answer, not the first.
  DialogFlood flood;
  flood.Answered(0);
  flood.Answered(20 * second);
  EXPECT_TRUE(flood.TooSoon(21 * second));
}

}  // namespace
}  // namespace velnor
