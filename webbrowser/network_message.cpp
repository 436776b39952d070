#include "webbrowser/network_message.h"

#include <libintl.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace velnor {
namespace {

// A message of the network stack with arguments: its text domain, its
// English form ("%s" for each argument), which arguments are the C
// library's own texts (bit 0 the first), and whether the C library's text
// of the failure follows it (GLib prefixes such a text with the message).
struct Format {
  const char* domain;
  const char* english;
  unsigned system_arguments;
  bool system_text_follows;
};

constexpr Format kFormats[] = {
    {"glib20", "Error resolving “%s”: %s", 0b10, false},
    {"glib20", "Error resolving “%s”", 0, false},
    {"glib20", "Temporarily unable to resolve “%s”", 0, false},
    {"glib20", "No DNS record of the requested type for “%s”", 0, false},
    {"glib20", "Could not connect to %s: ", 0, true},
    {"glib20", "Could not connect to proxy server %s: ", 0, true},
    {"glib20", "Could not connect: ", 0, true},
};

// Domains whose whole messages the network process may pass on as they are.
constexpr const char* kWholeMessageDomains[] = {"WebKitGTK-4.1", "libsoup-3.0", "glib-networking", "glib20"};
constexpr const char* kSystemDomain = "libc";

// The literal pieces around each "%s" of `format`.
std::vector<std::string_view> Pieces(std::string_view format) {
  std::vector<std::string_view> pieces;
  for (std::size_t at; (at = format.find("%s")) != std::string_view::npos; format.remove_prefix(at + 2))
    pieces.push_back(format.substr(0, at));
  pieces.push_back(format);
  return pieces;
}

// Fills `arguments` with what stands for each "%s" between `pieces` in
// `text`, from `piece` on; the first way that fits whole wins.
bool Match(std::string_view text, const std::vector<std::string_view>& pieces, std::size_t piece,
           std::vector<std::string>& arguments) {
  if (!text.starts_with(pieces[piece])) return false;
  text.remove_prefix(pieces[piece].size());
  if (piece + 1 == pieces.size()) return text.empty();
  for (std::size_t end = 0; end <= text.size(); ++end) {
    if (!text.substr(end).starts_with(pieces[piece + 1])) continue;
    arguments.emplace_back(text.substr(0, end));
    if (Match(text.substr(end), pieces, piece + 1, arguments)) return true;
    arguments.pop_back();
  }
  return false;
}

// `translated` with its "%s" and "%N$s" filled in order or by number;
// nothing when it has a conversion of another kind or names a missing one.
std::optional<std::string> Fill(std::string_view translated, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < translated.size(); ++i) {
    if (translated[i] != '%') {
      out += translated[i];
      continue;
    }
    if (i + 1 < translated.size() && translated[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t index = next++;
    std::size_t at = i + 1;
    if (at < translated.size() && translated[at] >= '1' && translated[at] <= '9') {
      std::size_t digits = at;
      while (digits < translated.size() && translated[digits] >= '0' && translated[digits] <= '9') ++digits;
      if (digits >= translated.size() || translated[digits] != '$') return std::nullopt;
      index = std::strtoul(std::string(translated.substr(at, digits - at)).c_str(), nullptr, 10) - 1;
      at = digits + 1;
    }
    if (at >= translated.size() || translated[at] != 's' || index >= arguments.size()) return std::nullopt;
    out += arguments[index];
    i = at;
  }
  return out;
}

std::optional<std::string> FromFormat(const std::string& message, const Format& format,
                                      const MessageCatalogue& catalogue) {
  const std::string translated = catalogue(format.domain, format.english);
  if (translated == format.english) return std::nullopt;
  std::string english = format.english;
  if (format.system_text_follows) english += "%s";
  std::vector<std::string> arguments;
  if (!Match(message, Pieces(english), 0, arguments)) return std::nullopt;
  std::optional<std::string> system_text;
  if (format.system_text_follows) {
    system_text = catalogue(kSystemDomain, arguments.back());
    arguments.pop_back();
  }
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (format.system_arguments & (1u << i)) arguments[i] = catalogue(kSystemDomain, arguments[i]);
  auto filled = Fill(translated, arguments);
  if (filled && system_text) *filled += *system_text;
  return filled;
}

}  // namespace

std::string LocalizedNetworkMessage(const std::string& message, const MessageCatalogue& catalogue) {
  if (message.empty()) return message;
  for (const Format& format : kFormats)
    if (auto said = FromFormat(message, format, catalogue)) return *said;
  for (const char* domain : kWholeMessageDomains)
    if (std::string said = catalogue(domain, message); said != message) return said;
  return message;
}

std::string LocalizedNetworkMessage(const std::string& message) {
  return LocalizedNetworkMessage(
      message, [](const char* domain, const std::string& text) { return std::string(dgettext(domain, text.c_str())); });
}

}  // namespace velnor
