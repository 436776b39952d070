#pragma once
// Shell folders: the interface every folder of our namespace offers (the
// desktop root, the Favorites file-system folders, the virtual History
// folders), in the shape the favorites and history menus are written against.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/ref_counted.h"
#include "platform/shell_namespace/item_id_list.h"

namespace velnor::platform {

using HRESULT = std::int32_t;
using SFGAOF = std::uint32_t;

// EnumObjects flags.
inline constexpr std::uint32_t SHCONTF_FOLDERS = 0x0020;
inline constexpr std::uint32_t SHCONTF_NONFOLDERS = 0x0040;
inline constexpr std::uint32_t SHCONTF_INCLUDEHIDDEN = 0x0080;

// Attribute bits.
inline constexpr SFGAOF SFGAO_LINK = 0x00010000;
inline constexpr SFGAOF SFGAO_HIDDEN = 0x00080000;
inline constexpr SFGAOF SFGAO_FILESYSTEM = 0x40000000;
inline constexpr SFGAOF SFGAO_FOLDER = 0x20000000;

// GetDisplayNameOf flags.
inline constexpr std::uint32_t SHGDN_NORMAL = 0x0000;
inline constexpr std::uint32_t SHGDN_INFOLDER = 0x0001;
inline constexpr std::uint32_t SHGDN_FORPARSING = 0x8000;

// A failed bind, enumeration or naming: the item is not one of the folder's,
// or the file system or the history store refused.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name as a folder gives it back: text the folder made, an offset of
// NUL-terminated text inside the item itself, or short text held in the
// record. All text is UTF-8.
struct STRRET {
  enum Kind : std::uint32_t { STRRET_WSTR = 0, STRRET_OFFSET = 1, STRRET_CSTR = 2 };
  std::uint32_t uType = STRRET_CSTR;
  std::string pOleStr;           // STRRET_WSTR
  std::uint32_t uOffset = 0;     // STRRET_OFFSET: bytes from the start of the item
  std::array<char, 260> cStr{};  // STRRET_CSTR: NUL-terminated
};
// Short text goes into cStr, longer text into pOleStr.
STRRET MakeStrRet(std::string_view text);
STRRET MakeOffsetStrRet(std::uint32_t offset);
// The text of `name`, which a folder gave for `item`. An offset that does not
// land on NUL-terminated text inside the item, and an unknown kind, give "".
std::string StrRetToText(const STRRET& name, LPCITEMIDLIST item);

// CompareIDs answers with the order of two items as a signed 16-bit number in
// the low half of its result: negative when the first comes first, zero when
// equal, positive when the second comes first.
constexpr HRESULT MakeCompareResult(int order) {
  const int clamped = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return static_cast<HRESULT>(static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped)));
}
constexpr std::int16_t CompareResultOrder(HRESULT result) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(result) & 0xFFFF));
}

// The info tip of one item.
class IQueryInfo : public RefCounted {
 public:
  virtual std::string GetInfoTip(std::uint32_t flags) = 0;
};

// Folders are counted objects: make them with MakeRef and hold them in RefPtr.
class IShellFolder : public RefCounted {
 public:
  // The folder's items, each a one-item list, in the folder's own order.
  // `flags` is a mix of SHCONTF_*; hidden items come only with INCLUDEHIDDEN.
  virtual std::vector<PidlPtr> EnumObjects(std::uint32_t flags) = 0;

  // Order of two relative lists of this folder (`column` 0: by name).
  virtual HRESULT CompareIDs(std::intptr_t column, LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;

  // The bits of `mask` that hold for the item. Throws ShellError for an item
  // that is not one of this folder's.
  virtual SFGAOF GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) = 0;

  // SHGDN_NORMAL: the name shown to the user; SHGDN_FORPARSING: the full path
  // of a file, the address of a visit. Throws ShellError for a foreign item.
  virtual STRRET GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) = 0;

  // The item's info tip object, or null when it has none.
  virtual RefPtr<IQueryInfo> GetInfoTipObject(LPCITEMIDLIST item) = 0;

  // The folder named by `relative` (one or more items below this folder; the
  // empty list is this folder). Throws ShellError when an item is not a folder.
  RefPtr<IShellFolder> BindToObject(LPCITEMIDLIST relative);

 protected:
  // The sub-folder for one item of this folder; throws ShellError.
  virtual RefPtr<IShellFolder> BindToChild(LPCITEMIDLIST item) = 0;
};

// An info tip of fixed text.
class TextInfoTip final : public IQueryInfo {
 public:
  explicit TextInfoTip(std::string text) : text_(std::move(text)) {}
  std::string GetInfoTip(std::uint32_t) override { return text_; }

 private:
  std::string text_;
};

// Case-insensitive order of two UTF-8 names (characters compared in lower
// case); names that differ only in case are ordered by their bytes, so the
// result is 0 only for equal names.
int CompareNamesIgnoringCase(std::string_view first, std::string_view second);

}  // namespace velnor::platform
