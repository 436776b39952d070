// Where the profile lives and which folders it accepts: never a shared
// folder, never one another user owns or can write to.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/paths.h"
#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Sets the home and XDG variables to chosen values and checks the profile paths that follow, then
// offers PrepareDir folders of differing mode and owner. PrepareDir answers with an empty string
// when it accepts a folder and with a message otherwise. The environment and the umask belong to
// the whole process, so each test that changes them puts them back.
constexpr uid_t kOtherUser = 65534;

// Sets (or, with nullopt, unsets) a variable for the test's length.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // Copies the old value before changing anything, because setenv and unsetenv may invalidate
    // the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    // A variable that was set but empty comes back as empty, not unset; the optional keeps the two
    // apart.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// Uses lstat, so a link would report its own bits and not those of its target. The mask keeps the
// sticky and set-id bits beside the permissions.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ProfileFolders, WithoutAUsableHomeVariableTheUsersOwnHomeIsUsed) {
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr) << "the test needs a user with an entry in the password database";
  // Copied into a path at once, since a later password lookup may overwrite the record behind the
  // pointer.
  const fs::path own_home = user->pw_dir;
  ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
  ScopedVariable data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
  ScopedVariable cache("XDG_CACHE_HOME", "");

  const std::vector<std::optional<std::string>> homes = {std::nullopt, "", "relative/home", "~"};
  for (const std::optional<std::string>& home : homes) {
    SCOPED_TRACE(home ? "HOME=\"" + *home + "\"" : "HOME unset");
    // Ends with each pass, so the next value starts from the original HOME.
    ScopedVariable variable("HOME", home);
    EXPECT_EQ(paths::ConfigDir(), own_home / ".config/velnor");
    EXPECT_EQ(paths::DataDir(), own_home / ".local/share/velnor");
    EXPECT_EQ(paths::CacheDir(), own_home / ".cache/velnor");
  }
  ScopedVariable variable("HOME", "/somewhere/else");
  EXPECT_EQ(paths::ConfigDir(), fs::path("/somewhere/else/.config/velnor"));
}

TEST(ProfileFolders, EveryMissingFolderIsCreatedPrivate) {
  const fs::path top = testing::ScratchDir() / "made";
  const fs::path deepest = top / "config" / "velnor";
  const mode_t old_mask = ::umask(0);  // nothing taken away: the mode given at creation is what counts
  // The answer is stored and checked only after the umask is back, so no assertion can leave the
  // test with the mask still at 0.
  const std::string refused = paths::PrepareDir(deepest);
  ::umask(old_mask);
  EXPECT_EQ(refused, "");
  for (const fs::path& folder : {top, top / "config", deepest}) EXPECT_EQ(ModeOf(folder), 0700u) << folder;
  // An existing private folder, or a link to one, is accepted as it is.
  EXPECT_EQ(paths::PrepareDir(deepest), "");
  fs::create_directory_symlink(deepest, top / "link");
  EXPECT_EQ(paths::PrepareDir(top / "link"), "");
}

TEST(ProfileFolders, FoldersOthersCanWriteToOrThatAreNoFoldersAreRefused) {
  const fs::path scratch = testing::ScratchDir();
  struct Case {
    const char* name;
    mode_t mode;  // 0: a regular file instead of a folder
    const char* said;
  };
  // 0770 gives write access to the group and 0703 to others; either is enough for refusal. In
  // 01777 the sticky bit does not excuse the write access.
  const Case cases[] = {
      {"group-writable", 0770, "其他用户也可以写入"},
      {"world-writable", 0703, "其他用户也可以写入"},
      {"sticky and world-writable", 01777, "其他用户也可以写入"},
      {"a file", 0, "不是文件夹"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = scratch / c.name;
    if (c.mode == 0) {
      std::ofstream(path) << "x";
    } else {
      ASSERT_TRUE(fs::create_directory(path));
      // The mode is set separately because the umask may strip write bits when the folder is
      // created.
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    const std::string refused = paths::PrepareDir(path);
    EXPECT_NE(refused.find(c.said), std::string::npos) << refused;
    EXPECT_NE(refused.find(path.string()), std::string::npos) << refused;
    EXPECT_FALSE(paths::EnsureDir(path));
  }
}

TEST(ProfileFolders, AFolderOfAnotherUserIsRefusedAlsoThroughALink) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const fs::path scratch = testing::ScratchDir();
  const fs::path theirs = scratch / "theirs";
  ASSERT_TRUE(fs::create_directory(theirs));
  // With a private mode, the owner is the one thing left to object to.
  ASSERT_EQ(::chmod(theirs.c_str(), 0700), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  fs::create_directory_symlink(theirs, scratch / "link");
  for (const fs::path& path : {theirs, scratch / "link"}) {
    SCOPED_TRACE(path.string());
    const std::string refused = paths::PrepareDir(path);
    EXPECT_NE(refused.find("属于另一个用户"), std::string::npos) << refused;
  }
  // Root could have written here regardless of the mode, so this shows that the refusal came
  // without leaving anything behind.
  EXPECT_TRUE(fs::is_empty(theirs));
}

}  // namespace
}  // namespace velnor
