/*
 * Reads, measures, joins and builds item ID lists, and owns the counted heap they live in. Each
 * walk starts at the first item and steps by the item's own count until it reads a zero count, so
 * it depends on a well-formed list. CheckedSize tests raw bytes against their length and has to
 * pass before such bytes are walked. New lists come from Alloc as a PidlPtr, whose deleter gives
 * the block back to the allocator that counted it.
 */
#include "platform/shell_namespace/item_id_list.h"

#include <glib.h>

#include <cstring>

namespace velnor::platform {

// g_try_malloc returns null where g_malloc would end the program, so running out of memory reaches
// callers as a null list.
void* IMalloc::Alloc(std::size_t size) noexcept {
  void* block = g_try_malloc(size);
  if (block) ++live_blocks_;
  return block;
}

void IMalloc::Free(void* block) noexcept {
  if (!block) return;
  --live_blocks_;
  g_free(block);
}

IMalloc* SHGetMalloc() noexcept {
  static IMalloc allocator;
  return &allocator;
}

void PidlDeleter::operator()(ITEMIDLIST* list) const noexcept {
  if (IMalloc* allocator = SHGetMalloc()) allocator->Free(list);
}

namespace pidl {

// Joins single bytes because an item that follows one with an odd count starts at an odd address,
// where a 16-bit load could be misaligned. Bytes 34 12 give 0x1234.
std::uint16_t ItemCount(LPCITEMIDLIST item) noexcept {
  const std::uint8_t* bytes = Bytes(item);
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void SetItemCount(LPITEMIDLIST item, std::uint16_t count) noexcept {
  std::uint8_t* bytes = Bytes(item);
  bytes[0] = static_cast<std::uint8_t>(count & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(count >> 8);
}

LPCITEMIDLIST NextItem(LPCITEMIDLIST item) noexcept { return FromBytes(Bytes(item) + ItemCount(item)); }
LPITEMIDLIST NextItem(LPITEMIDLIST item) noexcept { return FromBytes(Bytes(item) + ItemCount(item)); }

std::size_t Size(LPCITEMIDLIST list) noexcept {
  if (!list) return 0;
  std::size_t size = 2;
  for (LPCITEMIDLIST item = list; ItemCount(item) != 0; item = NextItem(item)) size += ItemCount(item);
  return size;
}

// Only the count changes; the block keeps its length and the old payload bytes. Item counts 6, 4,
// 0 become 6, 0, so Size falls from 12 to 8.
void StripLast(LPITEMIDLIST list) noexcept {
  if (!list) return;
  LPITEMIDLIST last = nullptr;
  for (LPITEMIDLIST item = list; ItemCount(item) != 0; item = NextItem(item)) last = item;
  if (last) SetItemCount(last, 0);
}

PidlPtr Alloc(std::size_t size) noexcept {
  IMalloc* allocator = SHGetMalloc();
  if (!allocator) return nullptr;
  void* block = allocator->Alloc(size);
  if (!block) return nullptr;
  std::memset(block, 0, size);
  return PidlPtr(static_cast<LPITEMIDLIST>(block));
}

PidlPtr Copy(LPCITEMIDLIST list) noexcept {
  if (!list) return nullptr;
  const std::size_t size = Size(list);
  PidlPtr copy = Alloc(size);
  if (copy) std::memcpy(copy.get(), list, size);
  return copy;
}

// The result ends with the terminator of `second`. Lists of 12 and 8 bytes join into 10 + 8 = 18;
// an empty `first` adds nothing.
PidlPtr Concat(LPCITEMIDLIST first, LPCITEMIDLIST second) noexcept {
  const std::size_t first_size = first ? Size(first) - 2 : 0;
  const std::size_t second_size = Size(second);
  PidlPtr joined = Alloc(first_size + second_size);
  if (!joined) return nullptr;
  if (first_size) std::memcpy(joined.get(), first, first_size);
  std::memcpy(Bytes(joined.get()) + first_size, second, second_size);
  return joined;
}

LPCITEMIDLIST LastItem(LPCITEMIDLIST list) noexcept {
  if (!list) return nullptr;
  LPCITEMIDLIST last = nullptr;
  for (LPCITEMIDLIST item = list; ItemCount(item) != 0; item = NextItem(item)) last = item;
  return last;
}

std::size_t ItemCountOf(LPCITEMIDLIST list) noexcept {
  std::size_t count = 0;
  if (!list) return 0;
  for (LPCITEMIDLIST item = list; ItemCount(item) != 0; item = NextItem(item)) ++count;
  return count;
}

std::optional<std::size_t> CheckedSize(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t offset = 0;
  while (true) {
    // `offset` never passes the end, since only counts that fit are added below, so this unsigned
    // subtraction cannot wrap.
    if (bytes.size() - offset < 2) return std::nullopt;
    const std::size_t count = bytes[offset] | (bytes[offset + 1] << 8);
    if (count == 0) return offset + 2;
    if (count < 2 || count > bytes.size() - offset) return std::nullopt;
    offset += count;
  }
}

// The span points into the item itself and is valid only while its list lives.
std::span<const std::uint8_t> Payload(LPCITEMIDLIST item) noexcept {
  const std::uint16_t count = ItemCount(item);
  if (count < 2) return {};
  return {Bytes(item) + 2, static_cast<std::size_t>(count - 2)};
}

// The count covers its own two bytes, so the longest payload is 65533 bytes. A 3-byte payload
// gives count 5 in a 7-byte block.
PidlPtr MakeItem(std::span<const std::uint8_t> payload) noexcept {
  const std::size_t count = payload.size() + 2;
  if (count > 0xFFFF) return nullptr;
  PidlPtr item = Alloc(count + 2);  // the item and the terminator, zero-filled
  if (!item) return nullptr;
  SetItemCount(item.get(), static_cast<std::uint16_t>(count));
  if (!payload.empty()) std::memcpy(Bytes(item.get()) + 2, payload.data(), payload.size());
  return item;
}

}  // namespace pidl
}  // namespace velnor::platform
