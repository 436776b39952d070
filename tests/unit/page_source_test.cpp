// Decoding a page's bytes for the source window.
#include "webbrowser/windows/page_source.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(DecodePageSource, FollowsTheServerThenTheMetaTagThenTheBytes) {
  const std::string gbk_hello = "\xC4\xE3\xBA\xC3";  // 你好 in GBK
  const struct {
    std::string bytes;
    std::string charset;
    std::string text;
  } cases[] = {
      {gbk_hello, "gbk", "你好"},
      {gbk_hello, "GB2312", "你好"},
      {"<meta charset=\"gb2312\">" + gbk_hello, "", "<meta charset=\"gb2312\">你好"},
      {"<meta http-equiv=Content-Type content='text/html; charset=GBK'>" + gbk_hello, "",
       "<meta http-equiv=Content-Type content='text/html; charset=GBK'>你好"},
      {"plain UTF-8 你好", "", "plain UTF-8 你好"},
      {gbk_hello, "", "你好"},  // not UTF-8, nothing declared: the Chinese legacy code page
      {"caf\xE9", "iso-8859-1", "café"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodePageSource(c.bytes, c.charset), c.text) << c.charset;
}

TEST(DecodePageSource, AByteOrderMarkComesFirstAndAMetaTagCannotSayUtf16) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    std::string charset;
    std::string text;
  } cases[] = {
      // The mark wins over the server, and is not shown.
      {"\xFF\xFEh\0i\0\x60\x4F"s, "", "hi你"},
      {"\xFE\xFF\0h\0i"s, "iso-8859-1", "hi"},
      {"\xEF\xBB\xBF你好", "gbk", "你好"},
      // A tag read byte by byte is no UTF-16: the page is read as UTF-8.
      {"<meta charset=\"UTF-16\"><p>你好</p>", "", "<meta charset=\"UTF-16\"><p>你好</p>"},
      {"<meta http-equiv=Content-Type content='text/html; charset=utf-16le'>ok", "",
       "<meta http-equiv=Content-Type content='text/html; charset=utf-16le'>ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodePageSource(c.bytes, c.charset), c.text) << c.text;
}

TEST(DecodePageSource, NeverFailsOnBrokenBytes) {
  // A truncated GBK character and a bogus charset name still give valid text.
  const std::string text = DecodePageSource("ok\xC4", "gbk");
  EXPECT_TRUE(g_utf8_validate(text.c_str(), -1, nullptr));
  EXPECT_EQ(text.substr(0, 2), "ok");
  EXPECT_EQ(DecodePageSource("abc", "no-such-charset"), "abc");
}

}  // namespace
}  // namespace velnor
