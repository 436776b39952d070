// Address normalising and the captions made from page titles.
#include <gtest/gtest.h>

#include "main/browser_text.h"

namespace velnor {
namespace {

TEST(NormalizeAddress, AddsTheWebPrefixOnlyWhereNeeded) {
  const struct {
    const char* typed;
    const char* opened;
  } cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"HTTPS://Example.com/a", "HTTPS://Example.com/a"},  // "://" in any case
      {"ftp://files.example.com", "ftp://files.example.com"},
      {"about:blank", "http://about:blank"},               // no other scheme test
      {" example.com", "http:// example.com"},             // no trimming
      {"c:\\pages\\a.html", "c:\\pages\\a.html"},          // a drive path
      {"/home/user/page.html", "/home/user/page.html"},    // a local path
      {"mailto:a@example.com", "http://mailto:a@example.com"},
  };
  for (const auto& c : cases) {
    std::string address = c.typed;
    NormalizeAddress(address);
    EXPECT_EQ(address, c.opened) << "typed: " << c.typed;
  }
}

TEST(TabCaptionFromTitle, KeepsTenUnitsWholeAndCutsLongerTitlesToEleven) {
  const struct {
    std::string title;
    std::string caption;
  } cases[] = {
      {"", "   "},
      {"0123456789", "0123456789   "},                     // 10: whole
      {"0123456789A", "0123456789A   "},                   // 11: its first 11 (all)
      {"0123456789ABCDEFGHIJKLMNO", "0123456789A   "},     // 25: first 11
      {"一二三四五六七八九十", "一二三四五六七八九十   "},   // 10 Chinese characters
      {"一二三四五六七八九十百千万", "一二三四五六七八九十百   "},
      // Ten units of text, then a character outside the basic plane: 12 units,
      // and the pair straddling unit 11 is left out whole.
      {"0123456789\xF0\x9F\x98\x80", "0123456789   "},
      {"012345678\xF0\x9F\x98\x80Z", "012345678\xF0\x9F\x98\x80   "},
  };
  for (const auto& c : cases) EXPECT_EQ(TabCaptionFromTitle(c.title), c.caption) << "title: " << c.title;
}

TEST(FormatMainCaption, JoinsTitleProductYearAndVersion) {
  EXPECT_EQ(FormatMainCaption("Velnor浏览器", "Velnor浏览器", 1.1f), "Velnor浏览器 - Velnor浏览器2011 V1.1");
  EXPECT_EQ(FormatMainCaption("", "Velnor浏览器", 1.1f), " - Velnor浏览器2011 V1.1");
}

}  // namespace
}  // namespace velnor
