// Item ID list arithmetic as the menus use it, the bounds-checked walk for
// outside bytes, and ownership of the lists a menu entry keeps.
#include "platform/shell_namespace/item_id_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "shell/ie_utils.h"

namespace velnor {
namespace {

using platform::pidl::Bytes;

// Builds a list from item payloads, e.g. {{1,2}, {3}} gives
// 04 00 01 02 | 03 00 03 | 00 00.
PidlPtr MakeList(const std::vector<std::vector<std::uint8_t>>& payloads) {
  // Two bytes for the terminator, then two for each item's count: {{1,2}, {3}} needs 2 + 4 + 3 =
  // 9.
  std::size_t size = 2;
  for (const auto& payload : payloads) size += payload.size() + 2;
  PidlPtr list = PidlAlloc(size);
  std::uint8_t* at = Bytes(list.get());
  for (const auto& payload : payloads) {
    // The count includes its own two bytes, so a two-byte payload is stored as 4. The terminator
    // is not written here; it comes from the zero fill of PidlAlloc.
    platform::pidl::SetItemCount(platform::pidl::FromBytes(at), static_cast<std::uint16_t>(payload.size() + 2));
    std::memcpy(at + 2, payload.data(), payload.size());
    at += payload.size() + 2;
  }
  return list;
}

// PidlSize includes the terminator, so comparing two results also compares where the lists end.
std::vector<std::uint8_t> BytesOf(LPCITEMIDLIST list) { return {Bytes(list), Bytes(list) + PidlSize(list)}; }

TEST(PidlHelpers, SizeCountsItemsAndTerminator) {
  EXPECT_EQ(PidlSize(nullptr), 0u);
  EXPECT_EQ(PidlSize(MakeList({}).get()), 2u);
  EXPECT_EQ(PidlSize(MakeList({{1, 2}, {3}}).get()), 4u + 3u + 2u);
}

TEST(PidlHelpers, NextItemStepsByTheLittleEndianCount) {
  // An item of 0x0102 bytes: the high byte of the count must be read too.
  std::vector<std::uint8_t> big(0x0102 - 2, 0xAB);
  // The payload is 256 bytes, making the count 258, stored as 02 01. Reading the low byte alone
  // would step two bytes, into the 0xAB filling.
  PidlPtr list = MakeList({big, {7}});
  EXPECT_EQ(Bytes(list.get())[0], 0x02);
  EXPECT_EQ(Bytes(list.get())[1], 0x01);
  LPCITEMIDLIST second = PidlNextItem(static_cast<LPCITEMIDLIST>(list.get()));
  EXPECT_EQ(Bytes(second) - Bytes(list.get()), 0x0102);
  EXPECT_EQ(Bytes(second)[2], 7);
  EXPECT_EQ(PidlSize(list.get()), 0x0102u + 3u + 2u);
}

TEST(PidlHelpers, StripLastMakesTheParentList) {
  PidlPtr three = MakeList({{1}, {2, 2}, {3, 3, 3}});
  // The list shrinks from 3 + 4 + 5 + 2 = 14 bytes to 9. BytesOf stops at the new terminator, so
  // whatever remains of the third item in the block is not compared.
  PidlStripLast(three.get());
  EXPECT_EQ(BytesOf(three.get()), BytesOf(MakeList({{1}, {2, 2}}).get()));

  PidlPtr one = MakeList({{9, 9}});
  PidlStripLast(one.get());
  EXPECT_EQ(PidlSize(one.get()), 2u) << "one item stripped leaves the empty list (the desktop)";

  PidlStripLast(one.get());  // the empty list stays as it is
  EXPECT_EQ(PidlSize(one.get()), 2u);
  PidlStripLast(nullptr);
}

TEST(PidlHelpers, CopyAndConcat) {
  PidlPtr parent = MakeList({{1}, {2, 2}});
  PidlPtr child = MakeList({{3, 3, 3}});

  PidlPtr copy = PidlCopy(parent.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), parent.get());
  EXPECT_EQ(BytesOf(copy.get()), BytesOf(parent.get()));

  PidlPtr joined = PidlConcat(parent.get(), child.get());
  EXPECT_EQ(BytesOf(joined.get()), BytesOf(MakeList({{1}, {2, 2}, {3, 3, 3}}).get()));

  PidlPtr only_second = PidlConcat(nullptr, child.get());
  ASSERT_NE(only_second, nullptr);
  // The result must be a block of its own even with nothing in front, since both smart pointers
  // free what they hold.
  EXPECT_NE(only_second.get(), child.get());
  EXPECT_EQ(BytesOf(only_second.get()), BytesOf(child.get()));

  // The first list's terminator must not be carried over: a result starting with 00 00 would read
  // as an empty list of size 2.
  PidlPtr onto_empty = PidlConcat(MakeList({}).get(), child.get());
  EXPECT_EQ(BytesOf(onto_empty.get()), BytesOf(child.get()));
}

TEST(PidlHelpers, AllocZeroFillsAndFreeReturnsTheBlock) {
  // The allocator's count covers blocks held elsewhere too, so the checks compare against this
  // starting value and not against zero.
  const long before = platform::SHGetMalloc()->LiveBlocks();
  PidlPtr block = PidlAlloc(64);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Bytes(block.get())[i], 0) << i;
  EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), before + 1);
  // release() gives up ownership first; with get() the block would be freed here and again when
  // the smart pointer is destroyed.
  FreePidl(block.release());
  FreePidl(nullptr);
  EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), before);
}

TEST(PidlCheckedSize, AcceptsOnlyListsInsideTheBuffer) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<std::size_t> size;
  };
  // In the second case the count 3 leads to offset 3, where 00 00 ends the list at 5. In the
  // count-of-one case, stepping one byte would land on two zeros and pass for a terminator, so
  // counts below 2 have to be refused. A count of 9 points beyond its six-byte buffer.
  const Case cases[] = {
      {"empty list", {0, 0}, 2},
      {"one item, trailing bytes ignored", {3, 0, 7, 0, 0, 0xFF}, 5},
      {"nothing", {}, std::nullopt},
      {"half a terminator", {0}, std::nullopt},
      {"no terminator", {3, 0, 7}, std::nullopt},
      {"count past the end", {9, 0, 1, 2, 0, 0}, std::nullopt},
      {"count of one never advances past itself", {1, 0, 0, 0}, std::nullopt},
      {"count of 0xFFFF in a short buffer", {0xFF, 0xFF, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::pidl::CheckedSize(c.bytes), c.size) << c.what;
}

TEST(TShellMenuEntry, OwnsBothListsAndMovesWithoutDoubleFree) {
  static_assert(!std::is_copy_constructible_v<TShellMenuEntry>);
  // A growing vector moves its records; since that move cannot throw, growth cannot stop with the
  // lists split between the old and new storage.
  static_assert(std::is_nothrow_move_constructible_v<TShellMenuEntry>);
  const long before = platform::SHGetMalloc()->LiveBlocks();
  {
    PidlPtr parent = MakeList({{1}});
    std::vector<TShellMenuEntry> entries;
    for (std::uint8_t i = 0; i < 20; ++i) {  // enough to make the vector move its records
      TShellMenuEntry entry;
      entry.RelativePidl = MakeList({{i}});
      entry.AbsolutePidl = PidlConcat(parent.get(), entry.RelativePidl.get());
      entry.IsFolder = i % 2 == 0;
      EXPECT_FALSE(entry.Expanded);
      entries.push_back(std::move(entry));
    }
    // One block for the parent and two for each of the 20 entries. A leaked or duplicated list
    // would change the sum.
    EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), before + 1 + 40);
    // Entry 5 holds 03 00 01 | 03 00 05 | 00 00, so byte 5 is the payload of its second item.
    EXPECT_EQ(Bytes(entries[5].AbsolutePidl.get())[5], 5);
  }
  EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), before);
}

}  // namespace
}  // namespace velnor
