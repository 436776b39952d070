// Address normalising and the captions made from page titles.
#include "main/browser_text.h"

#include <gtest/gtest.h>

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
      {"about:blank", "http://about:blank"},             // no other scheme test
      {" example.com", "http:// example.com"},           // no trimming
      {"c:\\pages\\a.html", "c:\\pages\\a.html"},        // a drive path
      {"/home/user/page.html", "/home/user/page.html"},  // a local path
      {"mailto:a@example.com", "http://mailto:a@example.com"},
  };
  for (const auto& c : cases) {
    std::string address = c.typed;
    NormalizeAddress(address);
    EXPECT_EQ(address, c.opened) << "typed: " << c.typed;
  }
}

TEST(ResolveTypedAddress, OpensAddressesSearchesWordsAndRefusesScripts) {
  using Kind = TypedAddress::Kind;
  const std::string search = "https://www.baidu.com/s?wd=";
  const struct {
    const char* typed;
    Kind kind;
    std::string opened;
  } cases[] = {
      {"", Kind::Nothing, ""},
      {" \t ", Kind::Nothing, ""},
      {"www.example.com", Kind::Open, "http://www.example.com"},
      {"  example.com/a b", Kind::Open, search + "example.com%2Fa%20b"},  // a blank: words
      {" example.com ", Kind::Open, "http://example.com"},                // blanks at the ends do not count
      {"HTTPS://Example.com/a", Kind::Open, "HTTPS://Example.com/a"},
      {"localhost", Kind::Open, "http://localhost"},
      {"localhost:8080/x", Kind::Open, "http://localhost:8080/x"},
      {"intranet:8080", Kind::Open, "http://intranet:8080"},
      {"127.0.0.1:3000/slow?ms=1", Kind::Open, "http://127.0.0.1:3000/slow?ms=1"},
      {"[::1]:80", Kind::Open, "http://[::1]:80"},
      {"about:blank", Kind::Open, "about:blank"},
      {"mailto:a@example.com", Kind::Open, "mailto:a@example.com"},
      // What the engine shows opens as typed, never as words for a search engine.
      {"data:text/html,<p>hello world</p>", Kind::Open, "data:text/html,<p>hello world</p>"},
      {"DATA:text/plain,a", Kind::Open, "DATA:text/plain,a"},
      {"file:///tmp/a b.html", Kind::Open, "file:///tmp/a b.html"},
      {"blob:http://example.com/0b1c", Kind::Open, "blob:http://example.com/0b1c"},
      {"about:config", Kind::Open, "about:config"},
      {"velnor://newtab/", Kind::Open, "velnor://newtab/"},  // the new-tab page, also as kept in a session
      {"tel:+861012345678", Kind::Open, "tel:+861012345678"},
      {"note: milk", Kind::Open, search + "note%3A%20milk"},
      {"北京 天气", Kind::Open, search + "%E5%8C%97%E4%BA%AC%20%E5%A4%A9%E6%B0%94"},
      {"天气", Kind::Open, search + "%E5%A4%A9%E6%B0%94"},
      {"velnor", Kind::Open, search + "velnor"},
      {"a+b=c&d", Kind::Open, search + "a%2Bb%3Dc%26d"},  // a search never becomes part of the query's syntax
      {"c:\\pages\\a.html", Kind::Open, "c:\\pages\\a.html"},
      {"/home/user/my page.html", Kind::Open, "/home/user/my page.html"},
      {"javascript:alert(1)", Kind::Refused, ""},
      {" JavaScript:alert(1)", Kind::Refused, ""},
      {"java\tscript:alert(1)", Kind::Refused, ""},
      {"javascript://%0aalert(1)", Kind::Refused, ""},
  };
  for (const auto& c : cases) {
    const TypedAddress result = ResolveTypedAddress(c.typed);
    EXPECT_EQ(result.kind, c.kind) << "typed: " << c.typed;
    if (c.kind == Kind::Open) {
      EXPECT_EQ(result.address, c.opened) << "typed: " << c.typed;
    }
  }
}

TEST(TabCaptionFromTitle, KeepsTenUnitsWholeAndCutsLongerTitlesToEleven) {
  const struct {
    std::string title;
    std::string caption;
  } cases[] = {
      {"", "   "},
      {"0123456789", "0123456789   "},                      // 10: whole
      {"0123456789A", "0123456789A   "},                    // 11: its first 11 (all)
      {"0123456789ABCDEFGHIJKLMNO", "0123456789A   "},      // 25: first 11
      {"一二三四五六七八九十", "一二三四五六七八九十   "},  // 10 Chinese characters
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
