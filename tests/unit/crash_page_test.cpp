// The page of a crashed page, when it reloads by itself, and page text made
// one plain line.
#include "webbrowser/crash_page.h"

#include <gtest/gtest.h>

#include "platform/base/gobject_ref.h"
#include "webbrowser/page_text.h"

namespace velnor {
namespace {

// The address carries a tag, an ampersand and quotes, so one address tries each of these escapes.
TEST(CrashPageTest, SaysWhyInChineseAndHoldsTheAddressOnlyAsText) {
  const std::string address = "http://example.com/<script>alert(1)</script>?a=1&b=\"2\"";
  const std::string crashed = CrashPageHtml(address, WEBKIT_WEB_PROCESS_CRASHED);
  EXPECT_NE(crashed.find("<title>网页已停止运行</title>"), std::string::npos);
  EXPECT_NE(crashed.find(">重新加载</button>"), std::string::npos);
  EXPECT_NE(crashed.find("&lt;script&gt;alert(1)&lt;/script&gt;?a=1&amp;b=&quot;2&quot;"), std::string::npos);
  // This searches the whole page, so a bare script tag in the page's own markup would fail it too.
  EXPECT_EQ(crashed.find("<script>"), std::string::npos);
  EXPECT_NE(crashed.find("Content-Security-Policy"), std::string::npos);
  // The wording about memory belongs to the memory limit alone; an ordinary crash must not claim
  // it.
  EXPECT_EQ(crashed.find("内存"), std::string::npos);
  EXPECT_NE(CrashPageHtml(address, WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT).find("内存过多"), std::string::npos);
  const std::string ended = CrashPageHtml(address, WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
  EXPECT_NE(ended.find("按您的要求结束"), std::string::npos) << "the user ended it";
  EXPECT_EQ(ended.find("意外"), std::string::npos);
}

// Times are passed in as microseconds, so the test steps over minutes without waiting. The second
// argument says whether the tab was in sight when it crashed.
TEST(CrashPageTest, ATabCrashedOutOfSightReloadsOnceWhenShownButNotAfterTwoCrashesInAMinute) {
  constexpr gint64 kSecond = G_USEC_PER_SEC;
  CrashRecovery shown_tab;
  shown_tab.Crashed(0, true);
  EXPECT_FALSE(shown_tab.ReloadOnShow()) << "the user sees the page already";

  CrashRecovery hidden;
  hidden.Crashed(0, false);
  EXPECT_TRUE(hidden.ReloadOnShow());
  EXPECT_FALSE(hidden.ReloadOnShow()) << "once per crash";

  hidden.Crashed(61 * kSecond, false);  // a minute after the first: reloads again
  EXPECT_TRUE(hidden.ReloadOnShow());
  // The gap is 100 - 61 = 39 seconds. Measured from the first crash it would be 100 seconds and
  // the tab would reload, so each crash has to move the starting point.
  hidden.Crashed(100 * kSecond, false);  // within a minute of the previous crash
  EXPECT_FALSE(hidden.ReloadOnShow());

  CrashRecovery moved;
  moved.Crashed(0, false);
  moved.Moved();  // the user went elsewhere before showing it
  EXPECT_FALSE(moved.ReloadOnShow());
}

// Line breaks, tabs and control characters become one space and the ends are trimmed, while
// direction marks vanish without leaving a space.
TEST(PageTextTest, PageTextBecomesOneBoundedLineWithoutDirectionOverrides) {
  struct Case {
    std::string text;
    std::size_t max_chars;
    std::string line;
  };
  // The limit counts characters, not bytes, and includes the ellipsis: seven letters with a limit
  // of 6 keep five and the mark. With a limit of 4, "ab cdefg" is cut after "ab " and the space
  // before the mark goes too. An invalid byte becomes the replacement character.
  const Case cases[] = {
      {"普通标题", 1024, "普通标题"},
      {"  a\n\nb\r\tc  ", 1024, "a b c"},
      {"<b>bold</b>\nnext", 1024, "<b>bold</b> next"},
      {"x\u2028y\u2029z\x7f!", 1024, "x y z !"},
      {"evil\u202Etxt.exe\u202C \u2066iso\u2069", 1024, "eviltxt.exe iso"},
      {"\u202E", 1024, ""},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde…"},
      {"ab cdefg", 4, "ab…"},
      {"汉字汉字汉字", 3, "汉字…"},
      {std::string("bad\xff") + "byte", 1024, "bad\uFFFDbyte"},
  };
  for (const Case& c : cases) EXPECT_EQ(OneLineText(c.text, c.max_chars), c.line) << c.text;
  // Without a limit the title limit applies. Each x is one byte but the ellipsis is three, hence
  // the sum in bytes.
  EXPECT_EQ(OneLineText(std::string(100000, 'x')).size(), kMaxPageTitleChars - 1 + std::string("…").size());
}

// A report of the page observer gives only what it has, of the type asked for.
TEST(PageReportTest, EntriesAreReadOnlyWithTheirOwnType) {
  GVariantBuilder entries;
  g_variant_builder_init(&entries, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&entries, "{sv}", "kind", g_variant_new_string("over"));
  g_variant_builder_add(&entries, "{sv}", "top", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&entries, "{sv}", "low", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&entries, "{sv}", "count", g_variant_new_int32(3));
  // The builder returns a floating reference; sinking it gives the pointer a reference of its own
  // to release.
  const GVariantPtr owned_report(g_variant_ref_sink(g_variant_builder_end(&entries)));
  GVariant* report = owned_report.get();
  EXPECT_EQ(StringProperty(report, "kind"), "over");
  EXPECT_EQ(StringProperty(report, "top"), std::nullopt);
  EXPECT_EQ(StringProperty(report, "missing"), std::nullopt);
  EXPECT_TRUE(BoolProperty(report, "top"));
  EXPECT_FALSE(BoolProperty(report, "low"));
  EXPECT_FALSE(BoolProperty(report, "kind"));
  // A count of 3 is not taken as true. False therefore means absent, of another type or really
  // false, and a caller cannot tell which.
  EXPECT_FALSE(BoolProperty(report, "count"));
  EXPECT_FALSE(BoolProperty(report, "missing"));
  // A report that is no dictionary at all, or is null, must read as having no entries.
  const GVariantPtr owned_other(g_variant_ref_sink(g_variant_new_string("over")));
  GVariant* not_a_report = owned_other.get();
  EXPECT_EQ(StringProperty(not_a_report, "kind"), std::nullopt);
  EXPECT_FALSE(BoolProperty(not_a_report, "top"));
  EXPECT_EQ(StringProperty(nullptr, "kind"), std::nullopt);
}

}  // namespace
}  // namespace velnor
