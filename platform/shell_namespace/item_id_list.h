#pragma once
// Item ID lists: the byte layout every shell folder of ours speaks.
//
// A list is a run of items, each starting with a 16-bit little-endian byte
// count that includes the two count bytes themselves, ended by a 16-bit zero.
// An absolute list names an item from the desktop root; a relative list names
// one item inside its parent folder. The empty list (terminator only) names
// the desktop itself.
//
// Every list is allocated from the one shell task allocator (SHGetMalloc) and
// released to it; PidlPtr does the release.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace velnor::platform {

// Never defined: a list is only ever reached through these pointers and read
// as bytes by the functions below.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The shell task allocator: a g_malloc-style heap shared by everything that
// makes or frees item ID lists.
class IMalloc {
 public:
  // Null when `size` bytes cannot be had (or `size` is 0).
  void* Alloc(std::size_t size) noexcept;
  void Free(void* block) noexcept;
  // Blocks handed out and not yet freed; lets tests see leaks and double frees.
  long LiveBlocks() const noexcept { return live_blocks_.load(); }

 private:
  std::atomic<long> live_blocks_ = 0;
};

// The process-wide allocator. Never null in this program; callers still check,
// as the contract of the list helpers is written against an allocator that can
// be missing.
IMalloc* SHGetMalloc() noexcept;

struct PidlDeleter {
  void operator()(ITEMIDLIST* list) const noexcept;
};
// Owns one list from the shell allocator.
using PidlPtr = std::unique_ptr<ITEMIDLIST, PidlDeleter>;

namespace pidl {

// Byte views of a list.
inline const std::uint8_t* Bytes(LPCITEMIDLIST list) { return reinterpret_cast<const std::uint8_t*>(list); }
inline std::uint8_t* Bytes(LPITEMIDLIST list) { return reinterpret_cast<std::uint8_t*>(list); }
inline LPCITEMIDLIST FromBytes(const std::uint8_t* bytes) { return reinterpret_cast<LPCITEMIDLIST>(bytes); }
inline LPITEMIDLIST FromBytes(std::uint8_t* bytes) { return reinterpret_cast<LPITEMIDLIST>(bytes); }

// The 16-bit little-endian count at the start of an item (0 for the terminator).
std::uint16_t ItemCount(LPCITEMIDLIST item) noexcept;
void SetItemCount(LPITEMIDLIST item, std::uint16_t count) noexcept;

// The item after `item`: its address plus its count.
LPCITEMIDLIST NextItem(LPCITEMIDLIST item) noexcept;
LPITEMIDLIST NextItem(LPITEMIDLIST item) noexcept;

// 0 for null, else the counts of all items plus the 2-byte terminator.
std::size_t Size(LPCITEMIDLIST list) noexcept;

// Zeroes the count of the last item, turning an item's absolute list into its
// parent's. Null and the empty list are left alone.
void StripLast(LPITEMIDLIST list) noexcept;

// A zero-filled block of `size` bytes from the shell allocator, or null.
PidlPtr Alloc(std::size_t size) noexcept;
// A copy of `list`, or null when allocation fails (or `list` is null).
PidlPtr Copy(LPCITEMIDLIST list) noexcept;
// `first` without its terminator followed by `second` with it; a null first
// list gives a copy of `second`. Null when allocation fails.
PidlPtr Concat(LPCITEMIDLIST first, LPCITEMIDLIST second) noexcept;

// The last item of a non-empty list, or null for null and the empty list.
LPCITEMIDLIST LastItem(LPCITEMIDLIST list) noexcept;
// Number of items before the terminator.
std::size_t ItemCountOf(LPCITEMIDLIST list) noexcept;

// For bytes from outside (files, fuzzers): the size of the well-formed list
// at the start of `bytes`, or nothing when an item count is 1, or an item or
// the terminator would reach past the end of the buffer. A list that passes
// can be handed to every function above.
std::optional<std::size_t> CheckedSize(std::span<const std::uint8_t> bytes) noexcept;

// The payload of one item (the bytes after its count).
std::span<const std::uint8_t> Payload(LPCITEMIDLIST item) noexcept;

// Builds a one-item list from a payload; null when the payload does not fit
// a 16-bit count or allocation fails.
PidlPtr MakeItem(std::span<const std::uint8_t> payload) noexcept;

}  // namespace pidl
}  // namespace velnor::platform
