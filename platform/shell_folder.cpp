/*
 * Packs names into STRRET and unpacks them again, walks item lists down to a folder, and defines
 * the order of names. A STRRET holds its text inline, in a string, or as an offset into the item
 * it describes, and StrRetToText reads all three forms.
 */
#include "platform/shell_folder.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

#include "platform/gobject_ref.h"
#include "platform/utf8_text.h"

namespace velnor::platform {

STRRET MakeStrRet(std::string_view text) {
  STRRET name;
  // The strict bound leaves at least one byte of cStr unused. Text with an embedded NUL goes to
  // the string form, because the inline form is read back only up to its first NUL.
  if (text.size() < name.cStr.size() && text.find('\0') == std::string_view::npos) {
    name.uType = STRRET::STRRET_CSTR;
    std::copy(text.begin(), text.end(), name.cStr.begin());
  } else {
    name.uType = STRRET::STRRET_WSTR;
    name.pOleStr.assign(text);
  }
  return name;
}

// The result carries no text, so StrRetToText needs the same item to read it.
STRRET MakeOffsetStrRet(std::uint32_t offset) {
  STRRET name;
  name.uType = STRRET::STRRET_OFFSET;
  name.uOffset = offset;
  return name;
}

std::string StrRetToText(const STRRET& name, LPCITEMIDLIST item) {
  switch (name.uType) {
    case STRRET::STRRET_WSTR:
      return name.pOleStr;
    case STRRET::STRRET_CSTR:
      return std::string(name.cStr.data(), strnlen(name.cStr.data(), name.cStr.size()));
    case STRRET::STRRET_OFFSET: {
      if (!item) return {};
      const std::size_t count = pidl::ItemCount(item);
      // Offsets count from the start of the item, whose first two bytes hold its size. With a
      // count of 20, offsets 2 to 19 are accepted.
      if (name.uOffset < 2 || name.uOffset >= count) return {};
      const char* text = reinterpret_cast<const char*>(pidl::Bytes(item)) + name.uOffset;
      const std::size_t room = count - name.uOffset;
      const std::size_t length = strnlen(text, room);
      if (length == room) return {};  // no NUL inside the item
      return std::string(text, length);
    }
    default:
      return {};
  }
}

RefPtr<IShellFolder> IShellFolder::BindToObject(LPCITEMIDLIST relative) {
  if (!relative) throw ShellError("no item to bind to");
  RefPtr<IShellFolder> folder(this);
  // Each item is resolved by the folder reached so far, so the order of the list matters. An empty
  // list yields this folder itself.
  for (LPCITEMIDLIST item = relative; pidl::ItemCount(item) != 0; item = pidl::NextItem(item)) {
    folder = folder->BindToChild(item);
    if (!folder) throw ShellError("item is not a folder");
  }
  return folder;
}

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int CompareNamesIgnoringCase(std::string_view first, std::string_view second) {
  int order = 0;
  if (IsAscii(first) && IsAscii(second)) {
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common && order == 0; ++i)
      order = g_ascii_tolower(first[i]) - g_ascii_tolower(second[i]);
    if (order == 0) order = (first.size() > second.size()) - (first.size() < second.size());
  } else {
    // Case folding needs valid UTF-8, so bad bytes are replaced first.
    const std::string first_valid = utf8::MakeValid(first);
    const std::string second_valid = utf8::MakeValid(second);
    GCharPtr first_folded(g_utf8_casefold(first_valid.c_str(), -1));
    GCharPtr second_folded(g_utf8_casefold(second_valid.c_str(), -1));
    order = std::strcmp(first_folded.get(), second_folded.get());
  }
  // Names that differ only in case are ordered by their bytes: "Bar" sorts before "bar". The
  // result is therefore 0 only for identical names.
  if (order == 0) order = first.compare(second);
  return Sign(order);
}

}  // namespace velnor::platform
