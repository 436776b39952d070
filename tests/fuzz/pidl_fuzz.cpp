// Item ID lists handed back to us: the bytes are checked once at the edge,
// then every list operation and every folder's reading of the items must
// stay inside them. The lists are copied into blocks of their exact size so
// that any read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/history_folder.h"
#include "platform/shell_namespace/item_id_list.h"
#include "platform/shell_namespace/shell_info.h"
#include "shell/ie_utils.h"

namespace {

using namespace velnor;
using namespace velnor::platform;

PidlPtr TakeList(std::span<const std::uint8_t>& bytes) {
  const std::optional<std::size_t> size = pidl::CheckedSize(bytes);
  if (!size) return nullptr;
  PidlPtr list = PidlAlloc(*size);
  if (!list) return nullptr;
  std::memcpy(list.get(), bytes.data(), *size);
  bytes = bytes.subspan(*size);
  return list;
}

void ReadEveryItem(LPCITEMIDLIST list, IShellFolder& favorites, IShellFolder& history) {
  for (LPCITEMIDLIST item = list; pidl::ItemCount(item) != 0; item = PidlNextItem(item)) {
    PidlPtr rest = PidlCopy(item);  // a copy from the middle of a list
    SHFILEINFO info;
    SHGetFileInfo(item, SHGFI_PIDL | SHGFI_TYPENAME | SHGFI_ATTRIBUTES | SHGFI_SYSICONINDEX, info);
    for (IShellFolder* folder : {&favorites, &history}) {
      GetDisplayName(folder, item);
      GetParsingName(folder, item);
      GetInfoTipTail(folder, item);
      IsFolderItem(folder, item);
      folder->CompareIDs(0, item, list);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  PidlPtr first = TakeList(bytes);
  if (!first) return 0;
  PidlPtr second = TakeList(bytes);

  static const RefPtr<IShellFolder> favorites = MakeRef<FileSystemFolder>("/nonexistent/velnor-fuzz");
  static const RefPtr<IShellFolder> history = MakeRef<HistoryFolder>(HistorySource{});
  ReadEveryItem(first.get(), *favorites, *history);

  const std::size_t first_size = PidlSize(first.get());
  PidlPtr copy = PidlCopy(first.get());
  if (PidlSize(copy.get()) != first_size || std::memcmp(copy.get(), first.get(), first_size) != 0) __builtin_trap();
  if (second) {
    PidlPtr joined = PidlConcat(first.get(), second.get());
    if (PidlSize(joined.get()) != first_size - 2 + PidlSize(second.get())) __builtin_trap();
    ReadEveryItem(joined.get(), *favorites, *history);
  }
  PidlPtr alone = PidlConcat(nullptr, first.get());
  if (PidlSize(alone.get()) != first_size) __builtin_trap();
  while (PidlSize(copy.get()) > 2) {
    const std::size_t before = PidlSize(copy.get());
    PidlStripLast(copy.get());
    if (PidlSize(copy.get()) >= before) __builtin_trap();
  }
  PidlStripLast(copy.get());
  return 0;
}
