// Internet shortcut and shell link files, as found in Favorites folders made
// by any program: what is read, what is written, and that bad files give
// nothing.
#include "platform/shell_namespace/shortcut_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "shell/ie_utils.h"
#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Feeds shortcut files, built as raw bytes, to the readers and compares the target that comes
// back; an empty string stands for no target. Internet shortcuts are also written, then checked
// both byte for byte and through the readers. Utf16Le and MakeShellLink produce the encoded and
// binary inputs, so a test can damage a single field. Tests that need real files work in a fresh
// scratch folder.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The low byte goes first whatever the machine's own order: U+6536 becomes 36 65.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
  return bytes;
}

TEST(UrlShortcut, ParsesTheEncodingsAndSectionsInUse) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string url;
  };
  // A .W value is UTF-7, where +ZeVnLA- stands for 日本 and +- for a plain plus sign. It wins
  // wherever its section stands, but only if it decodes; otherwise the plain section's value is
  // used. A plain value may be UTF-8 or GBK, and bytes that fit neither give no URL rather than a
  // garbled one.
  const Case cases[] = {
      {"plain", "[InternetShortcut]\r\nURL=http://example.com/\r\n", "http://example.com/"},
      {"UTF-8", "[InternetShortcut]\nURL=http://例子.cn/收藏\n", "http://例子.cn/收藏"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF[InternetShortcut]\nURL=http://a/\n", "http://a/"},
      {"GBK bytes", "[InternetShortcut]\nURL=http://x/\xCA\xD5\xB2\xD8\n", "http://x/收藏"},
      {"the .W section wins", "[InternetShortcut]\nURL=http://x/??\n[InternetShortcut.W]\nURL=http://x/+ZeVnLA-\n",
       "http://x/日本"},
      {"a .W section before the other", "[InternetShortcut.W]\nURL=http://w/+-1\n[InternetShortcut]\nURL=http://a/\n",
       "http://w/+1"},
      {"a broken .W value falls back", "[InternetShortcut]\nURL=http://ansi/\n[InternetShortcut.W]\nURL=+\xFF\n",
       "http://ansi/"},
      {"case and blanks", "[internetshortcut]\n  url =  http://spaced/  \n", "http://spaced/"},
      {"quoted value", "[InternetShortcut]\nURL=\"http://quoted/\"\n", "http://quoted/"},
      {"first value wins", "[InternetShortcut]\nURL=http://first/\nURL=http://second/\n", "http://first/"},
      {"other keys first", "[InternetShortcut]\nIconIndex=1\nIconFile=x.ico\nURL=http://later/\n", "http://later/"},
      {"UTF-16 file", Utf16Le(u"\uFEFF[InternetShortcut]\r\nURL=http://x/收藏\r\n"), "http://x/收藏"},
      {"missing URL", "[InternetShortcut]\nIconIndex=1\n", ""},
      {"URL in another section", "[Other]\nURL=http://other/\n", ""},
      {"no section", "URL=http://bare/\n", ""},
      {"empty file", "", ""},
      {"garbage", std::string("\x00\xFF\xFE\x01[\x80\x81=\n\n\x00", 11), ""},
      {"bytes that are neither UTF-8 nor GB18030", "[InternetShortcut]\nURL=http://x/\x81\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUrlShortcut(c.bytes), c.url) << c.what;
}

TEST(UrlShortcut, WritesUtf8AtomicallyAndReadsBack) {
  const fs::path dir = velnor::testing::ScratchDir();
  const fs::path file = dir / "收藏.url";
  ASSERT_TRUE(WriteUrlShortcut(file, "http://例子.cn/?q=1"));
  EXPECT_EQ(ReadUrlFromShortcut(file.string()), "http://例子.cn/?q=1");
  ASSERT_TRUE(WriteUrlShortcut(file, "http://second/"));
  // The exact bytes show that the second write replaced the whole file and left no rest of the
  // longer first address.
  EXPECT_EQ(ReadAll(file), "[InternetShortcut]\r\nURL=http://second/\r\n");

  // Written as it is, this address would put a second URL line in the file.
  EXPECT_FALSE(WriteUrlShortcut(file, "http://a/\r\nURL=http://injected/"));
  EXPECT_FALSE(WriteUrlShortcut(file, ""));
  EXPECT_EQ(ReadUrlFromShortcut(file.string()), "http://second/") << "a refused write leaves the old file";
  EXPECT_FALSE(WriteUrlShortcut(dir / "no-such-folder" / "x.url", "http://x/"));

  // By now two writes have succeeded and three have failed, so a temporary file left in this
  // folder by one of them would raise the count.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(UrlShortcut, ANewShortcutNamesItsIconAsShortcutFilesDo) {
  const fs::path dir = velnor::testing::ScratchDir();
  const fs::path icon = dir / "icons" / "ab12.png";
  // The icon is only named: neither it nor its folder exists, and the call still returns 0.
  ASSERT_EQ(CreateUrlShortcut(dir / "a.url", "http://a/", icon), 0);
  EXPECT_EQ(ReadAll(dir / "a.url"),
            "[InternetShortcut]\r\nURL=http://a/\r\nIconFile=" + icon.string() + "\r\nIconIndex=0\r\n");
  EXPECT_EQ(ReadUrlShortcutFile(dir / "a.url"), "http://a/");
  EXPECT_EQ(ReadUrlShortcutIconFile(dir / "a.url"), icon.string());
  std::string read_icon;
  EXPECT_EQ(ReadUrlShortcutFile(dir / "a.url", read_icon), "http://a/");
  EXPECT_EQ(read_icon, icon.string());
  // An icon path that would break the file's lines is refused whole.
  EXPECT_EQ(CreateUrlShortcut(dir / "b.url", "http://b/", dir / "x\r\nURL=http://injected/"), EINVAL);
  EXPECT_FALSE(fs::exists(dir / "b.url"));
  // The icon's index is not part of the result, and an IconFile outside the [InternetShortcut]
  // section does not count.
  const struct {
    const char* bytes;
    const char* icon;
  } cases[] = {
      {"[InternetShortcut]\nURL=http://x/\nIconFile=/p/i.ico\nIconIndex=3\n", "/p/i.ico"},
      {"[InternetShortcut]\nURL=http://x/\n", ""},
      {"[Other]\nIconFile=/p/i.ico\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUrlShortcutIconFile(c.bytes), c.icon) << c.bytes;
}

TEST(UrlShortcut, UnreadableFilesGiveNothingAndNeverBlock) {
  const fs::path dir = velnor::testing::ScratchDir();
  EXPECT_EQ(ReadUrlFromShortcut((dir / "missing.url").string()), "");
  EXPECT_EQ(ReadUrlFromShortcut(dir.string()), "") << "a folder";
  // Opening a FIFO for reading normally waits for a writer, so a reader that did the same would
  // hang the test here.
  ASSERT_EQ(::mkfifo((dir / "pipe.url").c_str(), 0600), 0);
  EXPECT_EQ(ReadUrlFromShortcut((dir / "pipe.url").string()), "") << "a FIFO nobody writes to";
  {
    std::ofstream big(dir / "big.url", std::ios::binary);
    // The padding alone fills the limit, so the lines before it push the file over. The URL stands
    // at the very start, yet nothing is returned: an oversized file is refused whole, not cut.
    big << "[InternetShortcut]\nURL=http://big/\n" << std::string(kMaxShortcutFileBytes, ' ');
  }
  EXPECT_EQ(ReadUrlFromShortcut((dir / "big.url").string()), "");
}

// A shell link file as Windows writes one: header, a target ID list, and a
// LinkInfo block with the local base path (and, with `unicode`, its UTF-16
// copies).
std::string MakeShellLink(const std::string& base, const std::string& suffix, const std::u16string& unicode_base = {},
                          const std::u16string& unicode_suffix = {}) {
  auto u16 = [](std::string& out, std::uint16_t v) { out.append({char(v & 0xFF), char(v >> 8)}); };
  auto u32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  const bool unicode = !unicode_base.empty();
  std::string link;
  u32(link, 0x4C);
  // The class identifier contains NUL bytes, so its length has to be given.
  link.append("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  u32(link, 0x01 | 0x02 | 0x80);  // target ID list, LinkInfo, Unicode strings
  // The header is a fixed 76 bytes; the fields after the flags stay zero.
  link.resize(0x4C, '\0');
  // The item's first two bytes give its size, 6, counting themselves, and a size of 0 ends the
  // list.
  const std::string id_list("\x06\x00\x1F\x50\x00\x00\x00\x00", 8);  // one item, then the terminator
  u16(link, static_cast<std::uint16_t>(id_list.size()));
  link += id_list;

  // Offsets in the LinkInfo block count from its start, so each is the header's size plus what
  // strings holds so far. The header has seven 32-bit fields, 28 bytes, and the two Unicode
  // offsets make it 36.
  const std::uint32_t header = unicode ? 0x24 : 0x1C;
  std::string volume;
  u32(volume, 0x10);  // VolumeID: size, drive type, serial, label offset
  u32(volume, 3);
  u32(volume, 0x1234);
  u32(volume, 0x10);
  volume.push_back('\0');
  std::string strings = volume;
  // Without Unicode copies this is 28 plus the 17 bytes of volume, 45. A base of eight characters
  // and its NUL then put the suffix at 54.
  const std::uint32_t base_at = header + static_cast<std::uint32_t>(strings.size());
  strings += base + '\0';
  const std::uint32_t suffix_at = header + static_cast<std::uint32_t>(strings.size());
  strings += suffix + '\0';
  std::uint32_t unicode_base_at = 0, unicode_suffix_at = 0;
  if (unicode) {
    unicode_base_at = header + static_cast<std::uint32_t>(strings.size());
    for (char16_t c : unicode_base) u16(strings, c);
    u16(strings, 0);
    unicode_suffix_at = header + static_cast<std::uint32_t>(strings.size());
    for (char16_t c : unicode_suffix) u16(strings, c);
    u16(strings, 0);
  }
  std::string info;
  // The block's size covers header and strings, so the strings have to be complete before this is
  // written.
  u32(info, header + static_cast<std::uint32_t>(strings.size()));
  u32(info, header);
  u32(info, 0x01);  // VolumeIDAndLocalBasePath
  u32(info, header);
  u32(info, base_at);
  u32(info, 0);
  u32(info, suffix_at);
  if (unicode) {
    u32(info, unicode_base_at);
    u32(info, unicode_suffix_at);
  }
  link += info + strings;
  u16(link, 0);  // no extra data
  u16(link, 0);
  return link;
}

// The span does not own the bytes. A temporary string passed in lives to the end of the full
// expression, which covers the parse calls below.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ShellLink, ReadsTheLocalBasePathAndSuffix) {
  EXPECT_EQ(ParseShellLink(AsBytes(MakeShellLink("C:\\docs\\a.txt", ""))), "C:\\docs\\a.txt");
  EXPECT_EQ(ParseShellLink(AsBytes(MakeShellLink("C:\\docs\\", "a.txt"))), "C:\\docs\\a.txt");
  EXPECT_EQ(ParseShellLink(AsBytes(MakeShellLink("C:\\\xCE\xC4\xBC\xFE.txt", ""))), "C:\\文件.txt") << "GBK";
  EXPECT_EQ(ParseShellLink(AsBytes(MakeShellLink("C:\\????.txt", "", u"C:\\文件\\", u"笔记.txt"))),
            "C:\\文件\\笔记.txt")
      << "the Unicode copies win";
}

TEST(ShellLink, DamagedFilesGiveNothing) {
  const std::string good = MakeShellLink("C:\\docs\\", "a.txt", u"C:\\docs\\", u"a.txt");
  ASSERT_EQ(ParseShellLink(AsBytes(good)), "C:\\docs\\a.txt");
  // Every cut before the end of the LinkInfo block (the last four bytes are
  // the empty extra data) loses the target.
  for (std::size_t size = 0; size < good.size() - 4; ++size)
    EXPECT_EQ(ParseShellLink(AsBytes(good.substr(0, size))), "") << "cut at " << size;

  std::string wrong_class = good;
  wrong_class[4] = 0x02;
  EXPECT_EQ(ParseShellLink(AsBytes(wrong_class)), "");
  std::string no_link_info = good;
  // This leaves only the ID list flag set, so the LinkInfo block, though still in the file, must
  // not be used.
  no_link_info[0x14] = 0x01;
  EXPECT_EQ(ParseShellLink(AsBytes(no_link_info)), "");
  std::string id_list_too_long = good;
  // Setting the high byte of the list's size turns 0x0008 into 0x7F08, far past the end of the
  // file.
  id_list_too_long[0x4C + 1] = 0x7F;
  EXPECT_EQ(ParseShellLink(AsBytes(id_list_too_long)), "");
}

TEST(ShellLink, ResolvesFilesAndSymbolicLinks) {
  const fs::path dir = velnor::testing::ScratchDir();
  std::ofstream(dir / "docs.lnk", std::ios::binary) << MakeShellLink("C:\\docs\\", "a.txt");
  EXPECT_EQ(ResolveLinkTarget((dir / "docs.lnk").string()), "C:\\docs\\a.txt");
  EXPECT_EQ(ResolveLinkTarget((dir / "missing.lnk").string()), "") << "a link that cannot be loaded";
  std::ofstream(dir / "text.lnk") << "just text";
  EXPECT_EQ(ResolveLinkTarget((dir / "text.lnk").string()), "");

  std::ofstream(dir / "page.html") << "<p>";
  fs::create_symlink(dir / "page.html", dir / "hop1");
  fs::create_symlink(dir / "hop1", dir / "hop2");
  // Both links are followed to the end. The expected path is made canonical too, since the scratch
  // folder may itself be reached through a link.
  EXPECT_EQ(ResolveLinkTarget((dir / "hop2").string()), fs::canonical(dir / "page.html").string());
}

}  // namespace
}  // namespace velnor
