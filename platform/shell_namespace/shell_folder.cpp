#include "platform/shell_namespace/shell_folder.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace velnor::platform {

STRRET MakeStrRet(std::string_view text) {
  STRRET name;
  if (text.size() < name.cStr.size() && text.find('\0') == std::string_view::npos) {
    name.uType = STRRET::STRRET_CSTR;
    std::copy(text.begin(), text.end(), name.cStr.begin());
  } else {
    name.uType = STRRET::STRRET_WSTR;
    name.pOleStr.assign(text);
  }
  return name;
}

STRRET MakeOffsetStrRet(std::uint32_t offset) {
  STRRET name;
  name.uType = STRRET::STRRET_OFFSET;
  name.uOffset = offset;
  return name;
}

std::string StrRetToText(const STRRET& name, LPCITEMIDLIST item) {
  switch (name.uType) {
    case STRRET::STRRET_WSTR: return name.pOleStr;
    case STRRET::STRRET_CSTR: return std::string(name.cStr.data(), strnlen(name.cStr.data(), name.cStr.size()));
    case STRRET::STRRET_OFFSET: {
      if (!item) return {};
      const std::size_t count = pidl::ItemCount(item);
      if (name.uOffset < 2 || name.uOffset >= count) return {};
      const char* text = reinterpret_cast<const char*>(pidl::Bytes(item)) + name.uOffset;
      const std::size_t room = count - name.uOffset;
      const std::size_t length = strnlen(text, room);
      if (length == room) return {};  // no NUL inside the item
      return std::string(text, length);
    }
    default: return {};
  }
}

RefPtr<IShellFolder> IShellFolder::BindToObject(LPCITEMIDLIST relative) {
  if (!relative) throw ShellError("no item to bind to");
  RefPtr<IShellFolder> folder(this);
  for (LPCITEMIDLIST item = relative; pidl::ItemCount(item) != 0; item = pidl::NextItem(item)) {
    folder = folder->BindToChild(item);
    if (!folder) throw ShellError("item is not a folder");
  }
  return folder;
}

namespace {

// The code point at `at` in lower case, stepping past it. A byte that does
// not start valid UTF-8 stands for itself, above every character.
gunichar NextLowerChar(std::string_view text, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    ++at;
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
  }
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
    ++at;
    return 0x110000 + byte;
  }
  at += static_cast<std::size_t>(g_utf8_skip[byte]);
  return g_unichar_tolower(c);
}

}  // namespace

int CompareNamesIgnoringCase(std::string_view first, std::string_view second) {
  // Called for every comparison of a sort, so it allocates nothing.
  // Equal leading bytes compare equal in any case.
  const std::size_t common = std::min(first.size(), second.size());
  std::size_t i = 0;
  while (i < common && first[i] == second[i]) ++i;
  // Step back to the start of a character cut by the first difference.
  auto continues = [](std::string_view text, std::size_t k) {
    return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  while (i > 0 && (continues(first, i) || continues(second, i))) --i;
  std::size_t j = i;
  while (i < first.size() && j < second.size()) {
    const gunichar a = NextLowerChar(first, i);
    const gunichar b = NextLowerChar(second, j);
    if (a != b) return a < b ? -1 : 1;
  }
  if (i < first.size()) return 1;
  if (j < second.size()) return -1;
  const int order = first.compare(second);
  return (order > 0) - (order < 0);
}

}  // namespace velnor::platform
