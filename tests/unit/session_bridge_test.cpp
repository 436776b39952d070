// The window's tabs as the session keeps them, and kept tabs opened again,
// driven with a strip of addresses in place of the window.
#include "main/session_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velnor {
namespace {

// Tabs as the window has them: an address for a tab with a browser, none
// for one without. Opening puts tabs after the one in front and brings the
// last to the front, as the window does.
struct Strip {
  std::vector<std::optional<std::string>> tabs;
  int front = 0;
  std::size_t fail_to_open = SIZE_MAX;  // this one of the opened cannot be made
  std::vector<int> shown;

  SessionBridge Bridge() {
    SessionBridge::Tabs hooks;
    hooks.count = [this] { return static_cast<int>(tabs.size()); };
    hooks.front = [this] { return front; };
    hooks.address = [this](int index) { return tabs.at(static_cast<std::size_t>(index)); };
    hooks.open = [this](const SessionTabs& kept) {
      const std::vector<std::string>& addresses = kept.addresses;
      int after = front;
      for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i == fail_to_open) continue;
        tabs.insert(tabs.begin() + ++after, addresses[i]);
        front = after;
      }
    };
    hooks.show = [this](int index) {
      front = index;
      shown.push_back(index);
    };
    return SessionBridge(std::move(hooks));
  }
};

TEST(SessionBridgeTest, TheSessionHoldsTheTabsWithABrowserInOrderAndTheOneInFront) {
  Strip strip{{"about:blank", "http://a.example/", std::nullopt, "http://b.example/"}, 3};
  const SessionTabs kept = strip.Bridge().Now();
  EXPECT_EQ(kept.addresses, (std::vector<std::string>{"about:blank", "http://a.example/", "http://b.example/"}));
  // A tab without a browser before it does not count.
  EXPECT_EQ(kept.front, 2);

  strip.front = 0;
  EXPECT_EQ(strip.Bridge().Now().front, 0);
}

TEST(SessionBridgeTest, KeptTabsReopenAfterTheTabInFrontWithTheirFrontTabInFront) {
  Strip strip{{"about:blank", "http://x.example/"}, 0};
  strip.Bridge().Reopen({{"http://a.example/", "about:blank", "http://b.example/", "http://c.example/"}, 2});
  EXPECT_EQ(strip.tabs,
            (std::vector<std::optional<std::string>>{"about:blank", "http://a.example/", "http://b.example/",
                                                     "http://c.example/", "http://x.example/"}));
  // The blank tab stays closed; the one in front is the same page.
  EXPECT_EQ(strip.shown, std::vector<int>{2});
}

TEST(SessionBridgeTest, AFrontTabThatWasBlankGivesTheFrontToTheNearestKeptOneBeforeIt) {
  Strip strip{{"about:blank"}, 0};
  strip.Bridge().Reopen({{"http://a.example/", "http://b.example/", "", "http://c.example/"}, 2});
  ASSERT_EQ(strip.shown, std::vector<int>{2});
  EXPECT_EQ(strip.tabs.at(2), "http://b.example/");
}

TEST(SessionBridgeTest, NothingWorthReopeningOpensNothingAndMovesNoTab) {
  Strip strip{{"about:blank", "http://x.example/"}, 1};
  strip.Bridge().Reopen({{"about:blank", ""}, 1});
  strip.Bridge().Reopen({});
  EXPECT_EQ(strip.tabs.size(), 2u);
  EXPECT_EQ(strip.front, 1);
  EXPECT_TRUE(strip.shown.empty());
}

TEST(SessionBridgeTest, ATabThatCouldNotBeMadeStillLeavesAFrontTabThatIsThere) {
  Strip strip{{"about:blank"}, 0};
  strip.fail_to_open = 0;
  strip.Bridge().Reopen({{"http://a.example/", "http://b.example/"}, 1});
  ASSERT_EQ(strip.shown.size(), 1u);
  EXPECT_LT(strip.shown[0], static_cast<int>(strip.tabs.size()));
  EXPECT_EQ(strip.tabs.at(static_cast<std::size_t>(strip.shown[0])), "http://b.example/");
}

TEST(SessionBridgeTest, TabsReopenedFromASessionAreKeptAsTheyWere) {
  const SessionTabs before{{"http://a.example/", "http://b.example/", "http://c.example/"}, 1};
  Strip strip{{"about:blank"}, 0};
  strip.Bridge().Reopen(before);
  const SessionTabs now = strip.Bridge().Now();
  EXPECT_EQ(now.addresses,
            (std::vector<std::string>{"about:blank", "http://a.example/", "http://b.example/", "http://c.example/"}));
  EXPECT_EQ(now.front, 2);
}

}  // namespace
}  // namespace velnor
