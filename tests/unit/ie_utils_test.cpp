// The shell helpers over a folder whose answers the test sets: info tip
// tails and the three ways a folder can hand back a name.
#include "shell/ie_utils.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/shell_namespace/shell_items.h"

namespace velnor {
namespace {

using namespace platform;

class ScriptedFolder final : public IShellFolder {
 public:
  std::optional<std::string> info_tip;  // none: no info tip object
  STRRET name;
  bool fail = false;

  std::vector<PidlPtr> EnumObjects(std::uint32_t) override { return {}; }
  HRESULT CompareIDs(std::intptr_t, LPCITEMIDLIST, LPCITEMIDLIST) override { return MakeCompareResult(0); }
  SFGAOF GetAttributesOf(LPCITEMIDLIST, SFGAOF mask) override {
    if (fail) throw ShellError("scripted failure");
    return SFGAO_FOLDER & mask;
  }
  STRRET GetDisplayNameOf(LPCITEMIDLIST, std::uint32_t) override {
    if (fail) throw ShellError("scripted failure");
    return name;
  }
  RefPtr<IQueryInfo> GetInfoTipObject(LPCITEMIDLIST) override {
    if (fail) throw ShellError("scripted failure");
    if (!info_tip) return nullptr;
    return MakeRef<TextInfoTip>(*info_tip);
  }

 protected:
  RefPtr<IShellFolder> BindToChild(LPCITEMIDLIST) override { throw ShellError("no children"); }
};

TEST(GetInfoTipTail, KeepsWhatFollowsTheFirstLineFeedTrimmed) {
  struct Case {
    std::optional<std::string> tip;
    std::string tail;
  };
  const Case cases[] = {
      {"  http://example.com/  ", "http://example.com/"},     // no line feed: all of it
      {"Title\nhttp://example.com/", "http://example.com/"},  // title and address
      {"Title\r\n\thttp://a/ \r\n", "http://a/"},             // blanks and controls trimmed
      {" one \n two \n three \n", "two \n three"},            // lines two and three
      {"\nhttp://only-address/", "http://only-address/"},     // a visit without a title
      {"", ""},
      {std::nullopt, ""},  // no info tip
  };
  PidlPtr item = items::MakeVisitItem(0, "http://x/", "x");
  for (const Case& c : cases) {
    auto folder = MakeRef<ScriptedFolder>();
    folder->info_tip = c.tip;
    EXPECT_EQ(GetInfoTipTail(folder.get(), item.get()), c.tail) << (c.tip ? *c.tip : "(none)");
  }
  auto failing = MakeRef<ScriptedFolder>();
  failing->fail = true;
  EXPECT_EQ(GetInfoTipTail(failing.get(), item.get()), "");
}

TEST(GetDisplayName, ReadsEachKindOfName) {
  PidlPtr item = items::MakeVisitItem(0, "http://address.example/", "title");
  const auto visit = items::DecodeVisitItem(item.get());
  ASSERT_TRUE(visit);

  auto folder = MakeRef<ScriptedFolder>();
  folder->name = MakeStrRet("short name");
  EXPECT_EQ(folder->name.uType, STRRET::STRRET_CSTR);
  EXPECT_EQ(GetDisplayName(folder.get(), item.get()), "short name");

  const std::string long_name(400, 'n');
  folder->name = MakeStrRet(long_name);
  EXPECT_EQ(folder->name.uType, STRRET::STRRET_WSTR);
  EXPECT_EQ(GetParsingName(folder.get(), item.get()), long_name);

  folder->name = MakeOffsetStrRet(visit->url_offset);
  EXPECT_EQ(GetDisplayName(folder.get(), item.get()), "http://address.example/");

  // Offsets that leave the item, or land where no NUL follows inside it.
  const std::uint32_t count = pidl::ItemCount(item.get());
  for (std::uint32_t offset : {0u, 1u, count, count + 100}) {
    folder->name = MakeOffsetStrRet(offset);
    EXPECT_EQ(GetDisplayName(folder.get(), item.get()), "") << offset;
  }

  const std::uint8_t unterminated[] = {'a', 'b', 'c'};  // the list's terminator follows, outside the item
  PidlPtr bare = pidl::MakeItem(unterminated);
  folder->name = MakeOffsetStrRet(2);
  EXPECT_EQ(GetDisplayName(folder.get(), bare.get()), "");

  folder->name = STRRET{};
  folder->name.uType = 7;  // a kind nobody knows
  EXPECT_EQ(GetDisplayName(folder.get(), item.get()), "");

  folder->fail = true;
  EXPECT_EQ(GetDisplayName(folder.get(), item.get()), "");
  EXPECT_FALSE(IsFolderItem(folder.get(), item.get()));
}

}  // namespace
}  // namespace velnor
