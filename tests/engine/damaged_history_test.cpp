// A history store found damaged at start: the window says once that it was
// kept aside, and history goes on in a new store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/profile/history_store.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

const std::string kGarbage = "SQLite format 3" + std::string(1, '\0') + std::string(8000, '\x5A');

class DamagedHistoryTest : public MainWindowTest {
 protected:
  // The history store opens once per process: this test needs one of its own
  // (as ctest runs each test).
  void SetUp() override {
    const fs::path file = platform::HistoryStore::DefaultFile();
    ASSERT_FALSE(fs::exists(file)) << "the history store was opened before: run this test in a process of its own";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << kGarbage;
    MainWindowTest::SetUp();
  }
};

TEST_F(DamagedHistoryTest, TheWindowSaysOnceThatTheStoreWasKeptAsideAndHistoryGoesOn) {
  server.AddPage("/page", "<title>after</title>page");
  Start();
  const fs::path folder = platform::HistoryStore::DefaultFile().parent_path();
  fs::path aside;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("history.sqlite.damaged-")) aside = entry.path();
  ASSERT_FALSE(aside.empty());
  std::ifstream kept(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), kGarbage);

  ASSERT_TRUE(Window().MessageBox());
  EXPECT_TRUE(Window().MessageBox()->get_visible());
  EXPECT_EQ(Window().MessageBox()->property_text().get_value(), "浏览历史记录文件已损坏，无法读取。已将它改名为“" +
                                                                    aside.filename().string() +
                                                                    "”保留在原文件夹中，并开始记录新的浏览历史。");

  Window().OpenTabs({server.Url("/page")});
  auto store = platform::HistoryStore::Default();
  EXPECT_TRUE(RunUntil([&] { return store->VisitCount() == 1; }, "the visit in the new store"));

  // A window made again (as at the next start) has nothing to say.
  Close();
  Start();
  EXPECT_EQ(Window().MessageBox(), nullptr);
}

}  // namespace
}  // namespace velnor::testing
