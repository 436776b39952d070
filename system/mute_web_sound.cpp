#include "system/mute_web_sound.h"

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
  if (std::string sound = registry.ReadString(""); !sound.empty()) FSavedSound = std::move(sound);
  registry.WriteString("", "");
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
