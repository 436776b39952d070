#pragma once
// Text rules of the main window that need no widgets: address normalising,
// captions made from page titles.
#include <string>

namespace velnor {

// Adds "http://" unless the address holds ":\" (a drive path), starts with
// "/" (a local path) or holds "://" in any letter case. No trimming.
void NormalizeAddress(std::string& address);

// Whether `text` is empty once leading and trailing blanks and control
// characters are left out.
bool IsBlankAddress(const std::string& text);

// What pressing Enter on `text` in the address box asks for. Blanks at
// either end do not count. Scripts ("javascript:") are refused; addresses of
// a scheme the engine shows (about:, data:, file:, blob: …) open as typed;
// so does one word of another program's scheme ("mailto:…"); words (text
// with a blank, or one word that is no host name: no dot, not "localhost",
// no port) are searched; anything else is normalised as above.
struct TypedAddress {
  enum class Kind { Nothing, Open, Refused };
  Kind kind = Kind::Nothing;
  std::string address;  // what to open
};
TypedAddress ResolveTypedAddress(const std::string& text);

// The configured search engine: its address for a search is this, then the
// words in UTF-8, percent-encoded.
std::string SearchQueryPrefix();
// The address that searches for `words` with the configured search engine.
std::string SearchAddress(const std::string& words);

// The tab caption for a page title: the title when it has at most 10 UTF-16
// units, else its first 11 (never half a surrogate pair); then three spaces.
std::string TabCaptionFromTitle(const std::string& title);

// "<first> - <product>2011 V<version>", the main window's caption.
std::string FormatMainCaption(const std::string& first, const std::string& product, float version);

}  // namespace velnor
