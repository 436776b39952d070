#pragma once
// Silences the sound the user's sound scheme plays on every page navigation
// while the browser runs, and gives it back when the browser ends.
//
// The sound is the default value of
// HKEY_CURRENT_USER\AppEvents\Schemes\Apps\Explorer\Navigating\.Current (the
// path of a sound file; empty means no sound). It belongs to the user's sound
// scheme, so the silence holds for everything that plays it for this user.
#include <memory>
#include <string>

#include "platform/registry/registry.h"

namespace velnor {

class TMuteWebSound {
 public:
  // Works on the current user's hive.
  TMuteWebSound();
  explicit TMuteWebSound(platform::Hive& hive);

  // Saves the sound (when it is set) and empties it. Returns false, having
  // read and written nothing, when the key is missing (it is not created).
  // Throws RegistryError when the key cannot be written.
  bool Mute();
  // Writes the saved sound back; does nothing when none was saved. Throws
  // RegistryError when the key is missing or cannot be written.
  void Restore();

  // The sound as it was before Mute; empty when it was empty or unreadable.
  const std::string& SavedSound() const { return FSavedSound; }

 private:
  platform::Hive& hive_;
  std::string FSavedSound;
};

// The process's one muter: made by MuteNavigationSound, kept until the
// process ends.
extern std::unique_ptr<TMuteWebSound> NavigationSoundMuter;

// Called last when the main window is created: makes NavigationSoundMuter
// and mutes. Failures reach the caller.
void MuteNavigationSound();
// Called first when the main window is destroyed: restores through
// NavigationSoundMuter (nothing to do when it was never made).
void RestoreNavigationSound();

}  // namespace velnor
