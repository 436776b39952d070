// Names and files for downloads: never over an existing file.
#include "webbrowser/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fixtures/temp_home.h"

namespace velnor {
namespace {

// The name stays in one folder: separators become underscores, leading dots go, and the path
// climbing upwards comes out with no ".." left in it. A name with nothing usable becomes
// "download".
TEST(SafeDownloadName, KeepsOnlyAPlainFileName) {
  const struct {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "_._etc_passwd"},
      {"a/b\\c.txt", "a_b_c.txt"},
      {".bashrc", "bashrc"},
      {"  ", "download"},
      {"", "download"},
      {"line\nbreak.txt", "line break.txt"},
      {"报告.doc", "报告.doc"},
      // A right-to-left override would show "exe.txt" as "txt.exe".
      {"invoice\u202Etxt.exe", "invoice txt.exe"},
      {"\u202Ereport.pdf", "report.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeDownloadName(c.suggested), c.name) << c.suggested;
  // The size is in bytes, so the bound holds for the encoded name.
  EXPECT_LE(SafeDownloadName(std::string(1000, 'x')).size(), 120u);
}

TEST(ReserveDownloadFile, NeverTakesAnExistingFile) {
  const auto folder = testing::UseTemporaryHome() / "reserve";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "file.bin") << "keep me";
  const auto first = ReserveDownloadFile(folder, "file.bin");
  // Nothing is written between the two calls, so the first must itself have claimed "file (2).bin"
  // for this one to get 3.
  const auto second = ReserveDownloadFile(folder, "file.bin");
  EXPECT_EQ(first, folder / "file (2).bin");
  EXPECT_EQ(second, folder / "file (3).bin");
  std::ifstream kept(folder / "file.bin");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  // No file can be made there, and the failure comes back as an empty path.
  EXPECT_TRUE(ReserveDownloadFile("/proc/no-such-folder", "x").empty());
}

}  // namespace
}  // namespace velnor
