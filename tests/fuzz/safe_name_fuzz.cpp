// Names for favorites and downloads from any title or server-suggested name:
// one plain entry of a folder. No separator or character Windows refuses, no
// leading dot, no control, line or direction character, valid UTF-8, at most
// kMaxFavoriteNameBytes bytes, never empty (unless the caller asked for an
// empty fallback), and a safe name made safe again stays as it is.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/safe_file_name.h"
#include "webbrowser/downloads.h"

namespace {

using velnor::platform::kMaxFavoriteNameBytes;
using velnor::platform::MakeSafeFileName;

[[noreturn]] void Fail(const char* why, const std::string& name) {
  std::fprintf(stderr, "safe name: %s: \"%s\"\n", why, name.c_str());
  std::abort();
}

// C0 and C1 controls, line and paragraph separators, and Unicode's
// Bidi_Control characters (marks, embeddings, overrides, isolates).
bool IsForbiddenCharacter(gunichar c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == '/' || c == '\\' ||
         c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

void CheckSafe(const std::string& name, bool may_be_empty) {
  if (name.empty()) {
    if (!may_be_empty) Fail("empty", name);
    return;
  }
  if (name.size() > kMaxFavoriteNameBytes) Fail("too long", name);
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) Fail("not valid UTF-8", name);
  if (name.front() == '.') Fail("leading dot", name);
  for (const char* p = name.c_str(); *p; p = g_utf8_next_char(p))
    if (IsForbiddenCharacter(g_utf8_get_char(p))) Fail("forbidden character", name);
  if (MakeSafeFileName(name, "") != name) Fail("not stable when made safe again", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSafe(MakeSafeFileName(text), false);
  CheckSafe(MakeSafeFileName(text, velnor::platform::kNewFolderName), false);
  CheckSafe(MakeSafeFileName(text, ""), true);  // a rename refuses an empty name itself
  CheckSafe(velnor::SafeDownloadName(text), false);
  return 0;
}
