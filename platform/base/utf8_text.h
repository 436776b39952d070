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

}  // namespace velnor::platform::utf8
