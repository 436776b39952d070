// The page source window's decoding on any page: the input's first line is
// the charset the server named (empty for none), the rest the page's bytes.
// The text must be what the source view's buffer accepts (valid UTF-8 with
// no NUL, else it shows nothing), and a page in UTF-8 that declares nothing
// else must come out byte for byte, each NUL shown as U+FFFD and without a
// leading byte order mark (the mark is no part of the text).
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "webbrowser/windows/page_source.h"

namespace {

bool MentionsCharset(std::string_view bytes) {
  constexpr std::string_view kWord = "charset";
  return std::search(bytes.begin(), bytes.end(), kWord.begin(), kWord.end(),
                     [](char a, char b) { return g_ascii_tolower(a) == b; }) != bytes.end();
}

// The bytes with each NUL shown as U+FFFD, when the rest is valid UTF-8.
std::optional<std::string> Utf8WithNulsShown(std::string_view bytes) {
  std::string text;
  for (;;) {
    const std::string_view part = bytes.substr(0, bytes.find('\0'));
    if (!g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr)) return std::nullopt;
    text += part;
    if (part.size() == bytes.size()) return text;
    text += "\xEF\xBF\xBD";
    bytes.remove_prefix(part.size() + 1);
  }
}

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "page source: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view charset;
  if (const std::size_t line_end = input.find('\n'); line_end != std::string_view::npos) {
    charset = input.substr(0, line_end);
    input.remove_prefix(line_end + 1);
  }
  const std::string text = velnor::DecodePageSource(input, charset);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    Fail("the text is not valid UTF-8 or holds a NUL");
  std::string_view page = input;
  if (page.starts_with("\xEF\xBB\xBF")) page.remove_prefix(3);
  const std::optional<std::string> utf8 = Utf8WithNulsShown(page);
  if (!utf8) return 0;
  if (charset.empty() && !MentionsCharset(input) && text != *utf8) Fail("undeclared UTF-8 was changed");
  if (g_ascii_strcasecmp(std::string(charset).c_str(), "utf-8") == 0 && text != *utf8)
    Fail("UTF-8 named by the server was changed");
  return 0;
}
