#pragma once
// Small helpers for text that arrives as bytes from outside (file names,
// page titles, shortcut files) and must be shown as UTF-8.
#include <string>
#include <string_view>

namespace velnor::platform::utf8 {

bool IsValid(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD.
std::string MakeValid(std::string_view bytes);
// At most `max_bytes` of valid UTF-8 `text`, never cut inside a character.
std::string_view Truncate(std::string_view text, std::size_t max_bytes);

}  // namespace velnor::platform::utf8
