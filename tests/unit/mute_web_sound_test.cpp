// Muting the navigation sound: the user's sound-scheme entry is emptied while
// the browser runs and given back when it ends; a missing entry is left alone.
#include "system/mute_web_sound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/unit/file_stamp.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using platform::FormatHive;
using platform::Hive;
using platform::HiveDocument;
using platform::RegistryError;
using platform::RegistryKey;
using platform::RegistryValue;
using platform::TRegistry;
using testing::FileStamp;
using testing::StampOf;

constexpr char kSoundKey[] = "AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current";
constexpr char kSoundKeyPath[] = "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current";
constexpr char kSound[] = "C:\\Windows\\Media\\Windows Navigation Start.wav";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path MakeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "velnor-sound-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class MuteWebSoundTest : public ::testing::Test {
 protected:
  ~MuteWebSoundTest() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // Writes a hive whose sound key holds `sound` as its default value (no
  // default value when nullopt), with one more value after it.
  void WriteSoundKey(std::optional<std::string> sound) {
    RegistryKey key{kSoundKeyPath, {}};
    if (sound) key.values.push_back(RegistryValue{"", platform::REG_SZ, *sound, {}});
    key.values.push_back(RegistryValue{"Other", platform::REG_SZ, "kept", {}});
    std::ofstream(file, std::ios::binary) << FormatHive(HiveDocument{{key}});
  }

  // The default value of the sound key; nullopt when the key or value is missing.
  std::optional<std::string> Sound() {
    Hive reader(file);
    TRegistry registry(platform::HKEY_CURRENT_USER, reader);
    if (!registry.OpenKeyReadOnly(kSoundKey)) return std::nullopt;
    if (!registry.ValueExists("")) return std::nullopt;
    return registry.ReadString("");
  }

  fs::path folder = MakeTempFolder();
  fs::path file = folder / "user.reg";
  Hive hive{file};
};

TEST_F(MuteWebSoundTest, ASoundIsSilentWhileMutedAndBackAfterRestore) {
  WriteSoundKey(kSound);
  TMuteWebSound muter(hive);
  muter.Mute();
  EXPECT_EQ(Sound(), "");
  EXPECT_EQ(muter.SavedSound(), kSound);

  muter.Restore();
  EXPECT_EQ(Sound(), kSound);
  Hive reader(file);
  EXPECT_EQ(reader.Read().keys.at(0).values.at(1).text, "kept");
}

TEST_F(MuteWebSoundTest, NoSoundStaysSilentAndNothingIsWrittenAtRestore) {
  for (const std::optional<std::string>& sound : {std::optional<std::string>(""), std::optional<std::string>()}) {
    SCOPED_TRACE(sound ? "empty value" : "no value");
    WriteSoundKey(sound);
    TMuteWebSound muter(hive);
    muter.Mute();
    EXPECT_EQ(Sound(), "");  // emptied whatever it held
    EXPECT_EQ(muter.SavedSound(), "");

    const std::string muted = ReadFile(file);
    const FileStamp stamp = StampOf(file);
    muter.Restore();
    EXPECT_EQ(StampOf(file), stamp);
    EXPECT_EQ(ReadFile(file), muted);
  }
}

TEST_F(MuteWebSoundTest, AMissingKeyIsNeverCreated) {
  TMuteWebSound without_file(hive);
  EXPECT_FALSE(without_file.Mute());
  EXPECT_FALSE(fs::exists(file));

  // Its parent and a sibling exist; the key itself does not.
  std::ofstream(file, std::ios::binary) << FormatHive(
      HiveDocument{{RegistryKey{"HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Default",
                                {RegistryValue{"", platform::REG_SZ, kSound, {}}}}}});
  const std::string before = ReadFile(file);
  TMuteWebSound muter(hive);
  EXPECT_FALSE(muter.Mute());
  EXPECT_EQ(muter.SavedSound(), "");
  EXPECT_NO_THROW(muter.Restore());
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(Sound(), std::nullopt);
}

TEST_F(MuteWebSoundTest, ASecondInstanceSavesNothingAndTheFirstRestores) {
  WriteSoundKey(kSound);
  TMuteWebSound first(hive);
  TMuteWebSound second(hive);
  first.Mute();
  second.Mute();
  EXPECT_EQ(second.SavedSound(), "");
  second.Restore();
  EXPECT_EQ(Sound(), "");
  first.Restore();
  EXPECT_EQ(Sound(), kSound);
}

TEST(NavigationSoundMuter, MutesAndRestoresTheCurrentUsersSound) {
  TRegistry user;  // the test process's own hive (see unit_main)
  ASSERT_TRUE(user.OpenKey(kSoundKey, true));
  user.WriteString("", "ding.wav");

  MuteNavigationSound();
  ASSERT_NE(NavigationSoundMuter, nullptr);
  EXPECT_EQ(NavigationSoundMuter->SavedSound(), "ding.wav");
  EXPECT_EQ(user.ReadString(""), "");
  RestoreNavigationSound();
  EXPECT_EQ(user.ReadString(""), "ding.wav");
}

}  // namespace
}  // namespace velnor
