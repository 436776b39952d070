#pragma once
// The page a tab shows when its page cannot be loaded: what failed and what
// to do about it, in words a user understands, the engine's own text only
// as a small technical line, and a button to try again where that can help.
#include <glib.h>

#include <string>

namespace velnor {

enum class LoadProblem {
  kCannotConnect,  // refused
  kNameNotFound,   // no such host
  kTimedOut,
  kNetworkUnreachable,  // no route to the host's network
  kConnectionCut,       // reset, or closed before the answer was whole
  kSecureConnection,    // the secure connection could not be set up
  kCertificate,         // the site's certificate is not to be trusted
  kProxy,
  kBadResponse,  // an answer that is no proper HTTP
  kTooManyRedirects,
  kBadAddress,         // an address the engine cannot take
  kUnsupportedScheme,  // an address of a kind the browser does not open
  kFileNotFound,
  kFileDenied,
  kRefusedPort,  // a port browsers keep pages from (see UsesRefusedPort)
  kOther,
};

// `text` (from a page or the network) as valid UTF-8 escaped for page markup.
std::string EscapedPageText(const std::string& text);

// What kind of failure the engine's error is, by its domain and code (and,
// for the kinds of address the engine gives up on, the `address`).
LoadProblem ProblemOf(const GError* error, const std::string& address = "");

// Whether `address` is an http or https address on a port that browsers
// refuse to load from, as the engine does: the Fetch standard's "bad
// ports" (mail, file sharing, remote login and the like, where a request
// from a page could do harm).
bool UsesRefusedPort(const std::string& address);

// The page for `problem` at `address`; `detail` is the engine's own message
// (may be empty), shown only as the technical detail. Both go in as text,
// never as markup.
std::string ErrorPageHtml(LoadProblem problem, const std::string& address, const std::string& detail);

}  // namespace velnor
