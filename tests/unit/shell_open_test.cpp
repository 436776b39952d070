// What the shell helpers hand to the desktop, recorded instead of launched.
#include "system/shell_open.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/profile/paths.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using Handler = ShellRequest::Handler;

// Replaces the launcher with one that records each request, so the tests see what would be opened
// and nothing starts. Each test gets its own folder under the system's temporary one, with two
// folders and two pages in it. The tables write that folder as {root}, and At puts the real path
// in, on both the given and the expected side.
class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder captures this, so TearDown has to put the old launcher back before the fixture
    // is destroyed.
    previous_ = SetShellLauncher([this](const ShellRequest& r) { opened_.push_back(r); });
    std::string pattern = (fs::temp_directory_path() / "velnor-shell-XXXXXX").string();
    // mkdtemp replaces the Xs in the buffer itself, so the path is taken from pattern only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "Folder");
    fs::create_directory(root_ / "a:b");
    std::ofstream(root_ / "page.html") << "<p>";
    std::ofstream(root_ / "文档 1.html") << "<p>";
  }
  void TearDown() override {
    SetShellLauncher(std::move(previous_));
    fs::remove_all(root_);
  }

  // Puts the test folder in place of "{root}".
  std::string At(std::string text) const {
    // Each search starts again from the beginning, so the loop ends only if the folder's own path
    // has no {root} in it.
    for (auto pos = text.find("{root}"); pos != std::string::npos; pos = text.find("{root}"))
      text.replace(pos, 6, root_.string());
    return text;
  }

  ShellLauncher previous_;
  fs::path root_;
  std::vector<ShellRequest> opened_;
};

struct OpenCase {
  const char* what;
  std::string target;
  std::optional<std::string> opens;  // the URI handed to the default handler, if any
};

TEST_F(ShellOpenTest, OpensWebAddressesBareNamesAndExistingLocalItems) {
  const std::vector<OpenCase> cases = {
      {"capital scheme, passed on unchanged", "HTTP://Example.COM/Path", "HTTP://Example.COM/Path"},
      {"secure scheme in capitals", "HTTPS://Example.COM", "HTTPS://Example.COM"},
      {"http: in the middle counts", "see http://example.com", "see http://example.com"},
      {"https: in the middle counts", "view-source:https://example.com/", "view-source:https://example.com/"},
      {"bare host name", "www.example.com", "http://www.example.com"},
      {"relative path", "docs/readme.txt", "http://docs/readme.txt"},
      {"ftp address", "ftp://ftp.example.com/", std::nullopt},
      {"mail address", "mailto:someone@example.com", std::nullopt},
      {"missing absolute path", "{root}/missing", std::nullopt},
      {"missing path with a colon", "{root}/missing:part", std::nullopt},
      {"existing folder without the trailing slash", "{root}/Folder", "file://{root}/Folder/"},
      {"existing folder with doubled slashes", "{root}//Folder///", "file://{root}/Folder/"},
      {"existing folder whose name has a colon", "{root}/a:b", "file://{root}/a:b/"},
      {"existing file", "{root}/page.html", "file://{root}/page.html"},
      {"file name that needs escaping", "{root}/文档 1.html", "file://{root}/%E6%96%87%E6%A1%A3%201.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    opened_.clear();
    ShellOpen(At(c.target));
    if (c.opens) {
      ASSERT_EQ(opened_.size(), 1u);
      EXPECT_EQ(opened_[0], (ShellRequest{Handler::kDefault, At(*c.opens)}));
    } else {
      EXPECT_TRUE(opened_.empty()) << opened_[0].uri;
    }
  }
}

TEST_F(ShellOpenTest, PathWrittenWithBackslashesIsFoundThroughItsSlashForm) {
  std::string written = At("{root}/page.html");
  std::replace(written.begin(), written.end(), '/', '\\');
  ShellOpen(written);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].uri, At("file://{root}/page.html"));

  // A name that really contains a backslash is still found as given.
  std::ofstream(root_ / "odd\\name.txt") << "x";
  // Cleared so that the count below covers the second call alone.
  opened_.clear();
  ShellOpen(At("{root}/odd\\name.txt"));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].uri, At("file://{root}/odd%5Cname.txt"));
}

// Blank text stays as it is and gets no slash, because a lone slash would name the root folder.
TEST(FixFolderPath, TrimsEndsWithOneSlashAndCollapsesRuns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", "   "},          // blanks only: unchanged
      {" \t\r\n", " \t\r\n"},  // control characters count as blanks
      {"/home/user", "/home/user/"},
      {"/home/user/", "/home/user/"},
      {"  /home/user \n", "/home/user/"},
      {"/home//user///docs", "/home/user/docs/"},
      {"/", "/"},
      // Each collapse is one left-to-right pass: five slashes end as two.
      {"/a/////b", "/a//b/"},
  };
  for (const auto& [given, tidied] : cases) {
    std::string path = given;
    FixFolderPath(path);
    EXPECT_EQ(path, tidied) << "given \"" << given << "\"";
  }
}

// Here it takes :// to make a scheme, and an FTP address passes unchanged, though ShellOpen opens
// nothing for one.
TEST_F(ShellOpenTest, OpenUrlInIEGivesTheAddressToTheWebBrowser) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"www.velnor.cn", "http://www.velnor.cn"},
      {"about:blank", "http://about:blank"},  // a colon alone is not a scheme
      {"https://www.velnor.cn/vn/", "https://www.velnor.cn/vn/"},
      {"FTP://files.example.com", "FTP://files.example.com"},
  };
  for (const auto& [address, opens] : cases) {
    opened_.clear();
    OpenUrlInIE(address);
    ASSERT_EQ(opened_.size(), 1u) << address;
    EXPECT_EQ(opened_[0], (ShellRequest{Handler::kWebBrowser, opens}));
  }
}

TEST_F(ShellOpenTest, CommandsOpenTheDemoPageAndTheProgramFolder) {
  OpenDemoPage();
  OpenApplicationFolder();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0], (ShellRequest{Handler::kDefault, "https://www.velnor.cn/demo/vn"}));
  // The expected address is joined without escaping, so it matches only while the path of the
  // program's folder needs none.
  EXPECT_EQ(opened_[1], (ShellRequest{Handler::kDefault, "file://" + paths::ExecutableDir().string() + "/"}));
}

TEST_F(ShellOpenTest, RefusedLaunchesAreSwallowed) {
  int attempts = 0;
  // TearDown installs previous_ whatever launcher is set by then, so this one needs no undoing.
  SetShellLauncher([&attempts](const ShellRequest&) {
    ++attempts;
    throw std::runtime_error("refused");
  });
  ShellOpen("http://example.com");
  ShellOpen(At("{root}/Folder"));
  OpenUrlInIE("example.com");
  // A count of three shows that each call reached the launcher and that an exception from one did
  // not stop the next.
  EXPECT_EQ(attempts, 3);
}

}  // namespace
}  // namespace velnor
