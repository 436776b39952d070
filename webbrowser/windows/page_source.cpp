#include "webbrowser/windows/page_source.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor {

namespace {

// Names of UTF-16 in the Encoding Standard.
bool NamesUtf16(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::set<std::string, std::less<>> names = {"utf-16",          "utf-16le",    "utf-16be",  "unicode",
                                                           "unicodefeff",     "unicodefffe", "csunicode", "ucs-2",
                                                           "iso-10646-ucs-2", "unicode-1-1"};
  return names.contains(name);
}

std::string MetaCharset(std::string_view bytes) {
  // The declaration must sit near the top of the page.
  const std::string head(bytes.substr(0, 4096));
  static const std::regex charset(R"(<meta[^>]*charset\s*=\s*["']?\s*([A-Za-z0-9_.:\-]+))", std::regex::icase);
  std::smatch match;
  if (!std::regex_search(head, match, charset)) return "";
  // A tag that could be read byte by byte is not in UTF-16, whatever it
  // says: browsers read such a page as UTF-8.
  if (NamesUtf16(match[1].str())) return "UTF-8";
  return match[1].str();
}

// A byte order mark names the encoding before the server or the page does;
// the mark itself is no part of the text.
std::optional<std::string> MarkedCharset(std::string_view& bytes) {
  static const struct {
    std::string_view mark;
    const char* charset;
  } marks[] = {{"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};
  for (const auto& [mark, charset] : marks) {
    if (!bytes.starts_with(mark)) continue;
    bytes.remove_prefix(mark.size());
    return charset;
  }
  return std::nullopt;
}

// An iconv descriptor that closes itself.
class Converter {
 public:
  explicit Converter(const char* from) : cd_(g_iconv_open("UTF-8", from)) {}
  ~Converter() {
    if (ok()) g_iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<GIConv>(-1); }
  GIConv get() const { return cd_; }

 private:
  GIConv cd_;
};

// Decodes as much as the charset allows; a byte it cannot read becomes U+FFFD.
std::optional<std::string> Convert(std::string_view bytes, const std::string& charset) {
  if (charset.empty()) return std::nullopt;
  std::string from = charset;
  std::transform(from.begin(), from.end(), from.begin(), [](unsigned char c) { return std::toupper(c); });
  // Pages that say GB2312 or GBK are written in its superset more often than not.
  if (from == "GB2312" || from == "GBK" || from == "X-GBK") from = "GB18030";
  if (from == "UTF-8" || from == "UTF8") {
    GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return std::string(valid.get());
  }
  Converter converter(from.c_str());
  if (!converter.ok()) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  char* in = const_cast<char*>(bytes.data());
  gsize in_left = bytes.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out_at = buffer;
    gsize out_left = sizeof buffer;
    const gsize result = g_iconv(converter.get(), &in, &in_left, &out_at, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_at - buffer));
    if (result != static_cast<gsize>(-1)) continue;
    if (errno == E2BIG) continue;
    out += "\xEF\xBF\xBD";
    ++in;
    --in_left;
  }
  return out;
}

// Whether `bytes` is UTF-8 once NUL bytes are set aside (glib counts a NUL
// within the given length as invalid).
bool IsUtf8ApartFromNuls(std::string_view bytes) {
  for (;;) {
    const std::string_view part = bytes.substr(0, bytes.find('\0'));
    if (!g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr)) return false;
    if (part.size() == bytes.size()) return true;
    bytes.remove_prefix(part.size() + 1);
  }
}

std::string DecodeBytes(std::string_view bytes, std::string_view declared_charset) {
  if (const auto marked = MarkedCharset(bytes))
    if (auto text = Convert(bytes, *marked)) return *text;
  if (auto text = Convert(bytes, std::string(declared_charset))) return *text;
  if (auto text = Convert(bytes, MetaCharset(bytes))) return *text;
  if (IsUtf8ApartFromNuls(bytes)) return std::string(bytes);
  if (auto text = Convert(bytes, "GB18030")) return *text;
  GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid.get();
}

}  // namespace

std::string DecodePageSource(std::string_view bytes, std::string_view declared_charset) {
  // The text view refuses text holding a NUL (and then shows nothing), and
  // iconv's decoders do not always give valid UTF-8 (UCS-4 passes values
  // beyond U+10FFFF as 5- and 6-byte forms): both become U+FFFD.
  return platform::utf8::MakeValid(DecodeBytes(bytes, declared_charset));
}

}  // namespace velnor
