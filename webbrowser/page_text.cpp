/*
 * Cleans page text in a single pass over valid UTF-8, and reads typed entries out of a page's
 * report, with a missing or mistyped entry giving nothing or false.
 */
#include "webbrowser/page_text.h"

#include <glib.h>

#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor {

std::string OneLineText(std::string_view text, std::size_t max_chars) {
  const std::string valid = platform::utf8::MakeValid(text);
  std::string line;
  std::size_t chars = 0;
  bool pending_space = false;
  for (const char* p = valid.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (platform::utf8::IsDirectionControl(c)) continue;
    if (platform::utf8::IsBreakOrControl(c) || g_unichar_isspace(c)) {
      // A blank is only noted here and written before the next kept character, so leading and
      // trailing blanks never reach the line.
      pending_space = chars > 0;
      continue;
    }
    if (chars + (pending_space ? 1 : 0) + 1 > max_chars) {
      // Room for the ellipsis: the last character kept gives way to it.
      if (max_chars == 0) return "";
      // With `max_chars` 5, "abc def" stands at "abc d" when "e" no longer fits: "d" goes, then
      // the space left at the end, giving "abc…".
      while (chars >= max_chars) {
        line.erase(
            static_cast<std::size_t>(g_utf8_find_prev_char(line.c_str(), line.c_str() + line.size()) - line.c_str()));
        --chars;
      }
      if (!line.empty() && line.back() == ' ') line.pop_back();
      return line + "…";
    }
    if (pending_space) {
      line += ' ';
      ++chars;
      pending_space = false;
    }
    char encoded[6];
    line.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(c, encoded)));
    ++chars;
  }
  return line;
}

std::optional<std::string> StringProperty(GVariant* report, const char* name) {
  const char* text = nullptr;
  // "&s" lends a pointer into `report`, hence the copy returned below.
  if (!report || !g_variant_is_of_type(report, G_VARIANT_TYPE_VARDICT) || !g_variant_lookup(report, name, "&s", &text))
    return std::nullopt;
  return std::string(text);
}

bool BoolProperty(GVariant* report, const char* name) {
  gboolean value = FALSE;
  return report && g_variant_is_of_type(report, G_VARIANT_TYPE_VARDICT) &&
         g_variant_lookup(report, name, "b", &value) && value;
}

}  // namespace velnor
