#pragma once
// The text of a page's source, as the source window shows it.
#include <string>
#include <string_view>

namespace velnor {

// Turns the bytes of a page's main resource into UTF-8 text: the charset the
// server named, else the one the page declares in a meta tag, else UTF-8 when
// the bytes are valid UTF-8 (NUL bytes aside), else GB18030. Never fails;
// undecodable bytes and NUL bytes become replacement characters (U+FFFD), so
// the text is always one that a GtkTextBuffer takes.
std::string DecodePageSource(std::string_view bytes, std::string_view declared_charset);

}  // namespace velnor
