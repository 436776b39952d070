/*
 * Rewrites a caption in one pass, looking one character ahead to tell "&&" from a single "&": "A&B
 * && C_D" becomes "A_B & C__D".
 */
#include "shell/menu_caption.h"

namespace velnor {

std::string Mnemonic(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      out += '&';
      // Skips the pair's second "&", so "&&&x" gives "&_x".
      ++i;
    } else if (c == '&') {
      out += '_';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace velnor
