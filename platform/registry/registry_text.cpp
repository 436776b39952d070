/*
 * Converts registry text between UTF-8 and UTF-16LE bytes, and checks, folds and splits names and
 * paths. Malformed input is handled differently by task: folding falls back to ASCII, the checks
 * return false, and the converters put in a substitute or stop early. No state is kept between
 * calls.
 */
#include "platform/registry/registry_text.h"

#include <glib.h>

#include <algorithm>

#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform::registry_text {
namespace {

// There is no range check, so the caller must pass a valid code point. U+00E9 gives C3 A9: 0xe9 >>
// 6 is 3, and the low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

void AppendUnit(std::vector<std::uint8_t>& out, std::uint16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xff));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::string FoldCase(std::string_view name) {
  if (utf8::IsValid(name)) {
    // The length is passed because a string_view need not end in a NUL.
    GCharPtr folded(g_utf8_casefold(name.data(), static_cast<gssize>(name.size())));
    return folded.get();
  }
  // GLib's folding assumes valid UTF-8; anything else folds ASCII letters only.
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) { return g_ascii_tolower(c); });
  return folded;
}

bool IsValidValueName(std::string_view name) { return utf8::IsValid(name) && !utf8::HasAsciiControl(name); }

bool IsValidKeyPath(std::string_view path) {
  if (path.empty() || !IsValidValueName(path)) return false;
  // The size test comes first so that the comparison stays within the view.
  if (path.size() < 5 || g_ascii_strncasecmp(path.data(), "HKEY_", 5) != 0) return false;
  if (path.back() == '\\') return false;
  return path.find("\\\\") == std::string_view::npos;
}

std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unit_at(i);
    if (unit == 0) break;
    // The bound on i + 1 keeps unit_at inside the bytes when a high surrogate is the last unit.
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        // D83D DE00 gives 0x10000 + (0x3d << 10) + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(low) - 0xdc00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xd800 && unit <= 0xdfff ? char32_t{0xfffd} : char32_t{unit});
  }
  return out;
}

std::vector<std::uint8_t> Utf8ToUtf16(std::string_view text) {
  std::vector<std::uint8_t> out;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    // GLib's error results, -1 and -2 as unsigned values, lie above this limit. Units already
    // written are kept and still get their NUL.
    if (c >= 0x110000) break;  // not UTF-8; callers check first
    if (c >= 0x10000) {
      // U+1F600 leaves 0xf600 here, whose top ten bits make D83D and low ten DE00.
      AppendUnit(out, static_cast<std::uint16_t>(0xd800 + ((c - 0x10000) >> 10)));
      AppendUnit(out, static_cast<std::uint16_t>(0xdc00 + ((c - 0x10000) & 0x3ff)));
    } else {
      AppendUnit(out, static_cast<std::uint16_t>(c));
    }
  }
  AppendUnit(out, 0);
  return out;
}

// The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

}  // namespace velnor::platform::registry_text
