#pragma once
// Text a page gives the browser to show in its own widgets (the title, a
// link's address): one line of plain text of bounded length.
#include <glib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

// The longest page title the browser keeps, in characters.
inline constexpr std::size_t kMaxPageTitleChars = 1024;

// `text` made valid UTF-8 as one line: line breaks, tabs and other control
// characters become spaces, runs of blanks one space, blanks at either end
// go; the characters that override or embed a writing direction (which
// would turn the rest of a caption around) are left out. At most
// `max_chars` characters, the last of them "…" when the text was cut.
std::string OneLineText(std::string_view text, std::size_t max_chars = kMaxPageTitleChars);

// An entry of a report from the page observer (a dictionary, a{sv}): its
// text, or nothing when absent or not a string; whether it is true (false
// when absent or not a boolean).
std::optional<std::string> StringProperty(GVariant* report, const char* name);
bool BoolProperty(GVariant* report, const char* name);

}  // namespace velnor
