#pragma once
// Small helpers for text that arrives as bytes from outside (file names,
// page titles, shortcut files) and must be shown as UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace velnor::platform::utf8 {

bool IsValid(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD.
std::string MakeValid(std::string_view bytes);
// The words of `text` (made valid first), split at any blank, full-width
// spaces included.
std::vector<std::string> Words(std::string_view text);
// At most `max_bytes` of valid UTF-8 `text`, never cut inside a character.
std::string_view Truncate(std::string_view text, std::size_t max_bytes);

// A byte below 0x20 or DEL: what breaks a line or a record of a file.
constexpr bool IsAsciiControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool HasAsciiControl(std::string_view text);
// C0 and C1 controls, DEL and the line and paragraph separators.
constexpr bool IsBreakOrControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
// Bidirectional embeddings, overrides and isolates: they turn the text that
// follows them around.
constexpr bool IsDirectionControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }
// The invisible marks that set a direction (Arabic letter mark, LRM, RLM).
constexpr bool IsDirectionMark(char32_t c) { return c == 0x061C || c == 0x200E || c == 0x200F; }

}  // namespace velnor::platform::utf8
