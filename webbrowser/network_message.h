#pragma once
// The engine's network process never sets its locale, so what it says of a
// failed load ("Error resolving “example.com”: Name or service not known")
// comes in English whatever the browser's language. Its words come from
// catalogues this process has too (GLib's, the C library's, the engine's):
// here they are matched back to their message and said again from those
// catalogues in the browser's own language.
#include <functional>
#include <string>

namespace velnor {

// A catalogue lookup: the translation of `message` in text domain `domain`,
// or `message` itself when there is none.
using MessageCatalogue = std::function<std::string(const char* domain, const std::string& message)>;

// `message` from the network process in this process's message language;
// `message` as it is when none of its words are known.
std::string LocalizedNetworkMessage(const std::string& message, const MessageCatalogue& catalogue);
std::string LocalizedNetworkMessage(const std::string& message);

}  // namespace velnor
