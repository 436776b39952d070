#pragma once
// The page a tab shows when its page cannot be loaded: what failed, in
// words a user understands, and a button to try again.
#include <glib.h>

#include <string>

namespace velnor {

enum class LoadProblem {
  kCannotConnect,
  kNameNotFound,
  kTimedOut,
  kCertificate,
  kOther,
};

// `text` (from a page or the network) as valid UTF-8 escaped for page markup.
std::string EscapedPageText(const std::string& text);

// What kind of failure the engine's error is.
LoadProblem ProblemOf(const GError* error);

// The page for `problem` at `address`; `detail` is the engine's own message.
// Both go in as text, never as markup.
std::string ErrorPageHtml(LoadProblem problem, const std::string& address, const std::string& detail);

}  // namespace velnor
