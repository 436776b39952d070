// The program started with a profile it must not use: it says why in
// Chinese on standard error, ends with a failure status and writes nothing
// there. Giving folders to other users needs root; so do these tests.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_home.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
// Long enough for a start-up, short enough that a browser which did start
// fails the test soon.
constexpr std::chrono::seconds kRefusalLimit{30};

using Environment = std::map<std::string, std::optional<std::string>>;

void ExpectRefused(ProgramRun& program, const std::string& said) {
  const int status = program.WaitForExit(kRefusalLimit);
  EXPECT_NE(status, -1) << "the program did not end by itself: it started";
  EXPECT_NE(status, 0);
  EXPECT_NE(program.Errors().find(said), std::string::npos) << program.Errors();
}

TEST(Profile, AFolderOfAnotherUserIsRefusedAndNothingIsWrittenThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  struct Case {
    const char* name;
    const char* kind;  // which of config, data, cache is not ours
    bool through_link;
  };
  const Case cases[] = {
      {"config", "config", false},
      {"data", "data", false},
      {"cache", "cache", false},
      {"data linked to another user's folder", "data", true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = UseTemporaryHome() / ("foreign-profile-" + std::to_string(number++));
    for (const char* kind : {"config", "data", "cache"}) fs::create_directories(base / kind);
    const fs::path theirs = c.through_link ? base / "theirs" : base / c.kind / "velnor";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    if (c.through_link) fs::create_directory_symlink(theirs, base / c.kind / "velnor");

    ProgramRun program({}, Environment{{"XDG_CONFIG_HOME", (base / "config").string()},
                                       {"XDG_DATA_HOME", (base / "data").string()},
                                       {"XDG_CACHE_HOME", (base / "cache").string()}});
    ExpectRefused(program, "属于另一个用户");
    EXPECT_NE(program.Errors().find((base / c.kind / "velnor").string()), std::string::npos) << program.Errors();
    EXPECT_TRUE(fs::is_empty(theirs));
  }
}

TEST(Profile, WithoutAHomeVariableTheUsersOwnHomeIsUsedOrNothingAtAll) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const passwd* nobody = ::getpwuid(kNobody);
  if (!nobody || fs::exists(nobody->pw_dir)) GTEST_SKIP() << "needs a user whose home folder does not exist";
  const std::string nobodys_home = nobody->pw_dir;
  constexpr uid_t kUnknown = 54321;
  ASSERT_EQ(::getpwuid(kUnknown), nullptr);

  struct Case {
    const char* name;
    uid_t user;
    std::optional<std::string> home;
    std::string said;
  };
  const Case cases[] = {
      // The password database's home, which cannot be made: refused, not moved to a shared folder.
      {"HOME unset", kNobody, std::nullopt, nobodys_home},
      {"HOME relative", kNobody, "relative", nobodys_home},
      // No home anywhere.
      {"HOME unset, no user entry", kUnknown, std::nullopt, "找不到当前用户的主文件夹"},
      {"HOME empty, no user entry", kUnknown, "", "找不到当前用户的主文件夹"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun program({},
                       Environment{{"HOME", c.home},
                                   {"XDG_CONFIG_HOME", std::nullopt},
                                   {"XDG_DATA_HOME", std::nullopt},
                                   {"XDG_CACHE_HOME", std::nullopt}},
                       c.user);
    ExpectRefused(program, c.said);
  }
}

}  // namespace
}  // namespace velnor::testing
