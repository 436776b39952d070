#include "platform/base/safe_file_name.h"

#include <glib.h>

#include "platform/base/utf8_text.h"

namespace velnor::platform {
namespace {

// Characters that would let a name break a line, hide its own end or turn
// its text around: controls, line separators, the byte order mark and every
// bidirectional control (marks, embeddings, overrides, isolates).
bool IsControlCharacter(gunichar c) {
  return utf8::IsBreakOrControl(c) || utf8::IsDirectionControl(c) || utf8::IsDirectionMark(c) || c == 0xFEFF;
}

// Separators and the characters Windows and FAT file systems refuse: a
// favorite may be copied there.
bool IsRefusedCharacter(gunichar c) {
  return c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

std::string_view TrimBlanksAndDots(std::string_view text) {
  auto trimmed = [](char c) { return c == ' ' || c == '.'; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string MakeSafeFileName(std::string_view text, std::string_view fallback) {
  std::string bytes(text);
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  const std::string valid = utf8::MakeValid(bytes);

  std::string name;
  name.reserve(valid.size());
  const char* p = valid.data();
  const char* const end = p + valid.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    if (IsControlCharacter(c) || g_unichar_isspace(c)) {
      if (!name.empty() && name.back() != ' ') name += ' ';
    } else if (IsRefusedCharacter(c)) {
      name += '_';
    } else if (c == '.') {
      if (name.empty() || name.back() != '.') name += '.';
    } else {
      name.append(p, next);
    }
    p = next;
  }
  std::string_view safe = TrimBlanksAndDots(name);
  safe = TrimBlanksAndDots(utf8::Truncate(safe, kMaxFavoriteNameBytes));
  if (safe.empty()) return std::string(fallback);
  return std::string(safe);
}

}  // namespace velnor::platform
