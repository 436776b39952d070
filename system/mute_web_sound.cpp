#include "system/mute_web_sound.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velnor {
namespace {

constexpr std::string_view kNavigatingSoundKey = "AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current";

// Opens the sound's key as it is, never creating it: the key belongs to the
// user's sound scheme.
void OpenSoundKey(platform::TRegistry& registry) {
  if (!registry.OpenKey(kNavigatingSoundKey, false)) {
    throw platform::RegistryError("Failed to open key HKEY_CURRENT_USER\\" + std::string(kNavigatingSoundKey));
  }
}

}  // namespace

std::unique_ptr<TMuteWebSound> NavigationSoundMuter;

TMuteWebSound::TMuteWebSound() : TMuteWebSound(platform::Hive::CurrentUser()) {}

TMuteWebSound::TMuteWebSound(platform::Hive& hive) : hive_(hive) {}

bool TMuteWebSound::Mute() {
  platform::TRegistry registry(platform::HKEY_CURRENT_USER, hive_);
  // Most users have no such sound at all: that is the common case at start-up,
  // not a failure worth raising.
  if (!registry.OpenKey(kNavigatingSoundKey, false)) return false;
  // Saved and emptied in one update of the hive: a sound that another
  // program sets in between is neither lost nor emptied unsaved.
  std::string sound;
  registry.Update([&sound](std::vector<platform::RegistryValue>& values) {
    auto found = std::find_if(values.begin(), values.end(), [](const auto& value) { return value.name.empty(); });
    if (found == values.end()) {
      values.push_back(platform::RegistryValue{"", platform::REG_SZ, "", {}});
      return;
    }
    std::optional<std::string> text = found->AsString();
    if (!text) throw platform::RegistryError("Invalid data type for the navigation sound");
    sound = std::move(*text);
    *found = platform::RegistryValue{"", platform::REG_SZ, "", {}};
  });
  if (!sound.empty()) FSavedSound = std::move(sound);
  return true;
}

void TMuteWebSound::Restore() {
  if (FSavedSound.empty()) return;
  platform::TRegistry registry(platform::HKEY_CURRENT_USER, hive_);
  OpenSoundKey(registry);
  registry.WriteString("", FSavedSound);
}

void MuteNavigationSound() {
  NavigationSoundMuter = std::make_unique<TMuteWebSound>();
  NavigationSoundMuter->Mute();
}

void RestoreNavigationSound() {
  if (NavigationSoundMuter) NavigationSoundMuter->Restore();
}

}  // namespace velnor
