// Late titles reach the history at most once a second, and the last one is kept.
#include "webbrowser/visit_title_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velnor {
namespace {

// Runs the main loop until `done` holds; false after a generous limit.
bool Await(const std::function<bool()>& done) {
  const gint64 limit = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < limit) g_main_context_iteration(nullptr, TRUE);
  return done();
}

TEST(VisitTitleWriterTest, ATitleChangingManyTimesASecondIsWrittenOnceASecondAndTheLastIsKept) {
  std::vector<std::pair<gint64, std::string>> writes;
  {
    VisitTitleWriter writer([&](const std::string& uri, const std::string& title) {
      writes.emplace_back(g_get_monotonic_time(), uri + " " + title);
    });
    for (int i = 0; i < 50; ++i) writer.Update("http://a/", "t" + std::to_string(i));
    EXPECT_TRUE(writes.empty()) << "written from the main loop, not from the page's event";
    ASSERT_TRUE(Await([&] { return !writes.empty(); }));
    EXPECT_EQ(writes[0].second, "http://a/ t49");

    for (int i = 50; i < 100; ++i) writer.Update("http://a/", "t" + std::to_string(i));
    ASSERT_TRUE(Await([&] { return writes.size() >= 2; }));
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].second, "http://a/ t99");
    EXPECT_GE(writes[1].first - writes[0].first, VisitTitleWriter::kMinimumGapUs);

    // A title still waiting when the tab goes is written then.
    writer.Update("http://b/", "last");
  }
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[2].second, "http://b/ last");
}

}  // namespace
}  // namespace velnor
