/*
 * Checks, repairs, splits and shortens UTF-8 text; Words repairs its input first, while Truncate
 * relies on the caller for valid text.
 */
#include "platform/base/utf8_text.h"

#include <glib.h>

#include "platform/base/gobject_ref.h"

namespace velnor::platform::utf8 {

bool IsValid(std::string_view bytes) {
  // The check that takes a length rejects NUL bytes too, so MakeValid replaces an embedded NUL and
  // the loop in Words stops only at the real end.
  return bytes.empty() || g_utf8_validate_len(bytes.data(), bytes.size(), nullptr);
}

std::string MakeValid(std::string_view bytes) {
  if (IsValid(bytes)) return std::string(bytes);
  GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid ? std::string(valid.get()) : std::string();
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const std::string valid = MakeValid(text);
  for (const char* at = valid.c_str(); *at; at = g_utf8_next_char(at)) {
    if (g_unichar_isspace(g_utf8_get_char(at))) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is emptied before the next word.
      word.clear();
    } else {
      word.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string_view Truncate(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // With two three-byte characters and a limit of 4, byte 4 continues the second one, so the cut
  // moves back to 3 and keeps the first.
  std::size_t end = max_bytes;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool HasAsciiControl(std::string_view text) {
  for (char c : text)
    if (IsAsciiControl(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace velnor::platform::utf8
