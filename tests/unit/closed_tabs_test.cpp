// The closed tabs Ctrl+Shift+T brings back: the last closed first, a
// bounded number, and nothing for a tab that showed nothing.
#include "main/closed_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velnor {
namespace {

TEST(ClosedTabsTest, TabsComeBackLastClosedFirstAndEachOnlyOnce) {
  ClosedTabList closed;
  closed.Remember("http://a.example/");
  closed.Remember("http://b.example/");
  // The same page closed in two tabs comes back twice.
  closed.Remember("http://a.example/");
  EXPECT_EQ(closed.TakeLast(), "http://a.example/");
  closed.Remember("http://c.example/");
  EXPECT_EQ(closed.TakeLast(), "http://c.example/");
  EXPECT_EQ(closed.TakeLast(), "http://b.example/");
  EXPECT_EQ(closed.TakeLast(), "http://a.example/");
  EXPECT_EQ(closed.TakeLast(), std::nullopt);
  EXPECT_TRUE(closed.Addresses().empty());
}

TEST(ClosedTabsTest, ATabThatShowedNothingLeavesNothingToReopen) {
  ClosedTabList closed;
  for (const char* nothing : {"", "   ", "\t\n", "about:blank"}) closed.Remember(nothing);
  EXPECT_TRUE(closed.Addresses().empty());
  EXPECT_EQ(closed.TakeLast(), std::nullopt);
  // Blanks around an address are still that address's tab.
  closed.Remember(" about:blank#top");
  EXPECT_EQ(closed.Addresses(), std::vector<std::string>{" about:blank#top"});
}

TEST(ClosedTabsTest, OnlyTheLastClosedAreKeptTheOldestGoFirst) {
  ClosedTabList closed;
  const auto address = [](std::size_t n) { return "http://a.example/" + std::to_string(n); };
  for (std::size_t n = 0; n < ClosedTabList::kKept + 3; ++n) closed.Remember(address(n));
  ASSERT_EQ(closed.Addresses().size(), ClosedTabList::kKept);
  EXPECT_EQ(closed.Addresses().front(), address(3));
  EXPECT_EQ(closed.Addresses().back(), address(ClosedTabList::kKept + 2));
  // Taking one makes room without bringing an old one back.
  EXPECT_EQ(closed.TakeLast(), address(ClosedTabList::kKept + 2));
  closed.Remember("http://b.example/");
  EXPECT_EQ(closed.Addresses().front(), address(3));
}

}  // namespace
}  // namespace velnor
