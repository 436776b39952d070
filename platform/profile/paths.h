#pragma once
// Where Velnor keeps its files, following the XDG base directories:
//   config: $XDG_CONFIG_HOME/velnor   (registry hive)
//   data:   $XDG_DATA_HOME/velnor     (Favorites, history, cookies, site data)
//   cache:  $XDG_CACHE_HOME/velnor    (engine cache)
// A variable that is unset or not an absolute path gives way to the folder
// below the home folder: $HOME when it is absolute, else the home folder the
// password database gives the user. Without either, there is no profile
// (ProfileError): the files never go to a folder other users share.
// The folders are read from the environment on every call, so tests can point
// them at temporary folders.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace velnor::paths {

// No home folder could be found; what() says so in Chinese.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each throws ProfileError when no home folder can be found.
std::filesystem::path ConfigDir();
std::filesystem::path DataDir();
std::filesystem::path CacheDir();

// The folder that holds the running executable.
std::filesystem::path ExecutableDir();

// Makes the folder usable as a private folder of the profile: missing
// folders (and missing parents) are created with owner-only access (0700)
// as they are made. An existing folder must be a folder (a symbolic link to
// one counts), owned by this user and not writable by the group or others.
// Returns why it cannot be used, in Chinese; empty when it can.
std::string PrepareDir(const std::filesystem::path& dir) noexcept;
// PrepareDir, as a yes or no.
bool EnsureDir(const std::filesystem::path& dir) noexcept;

// Prepares the config, data and cache folders; the first refusal (in
// Chinese), empty when all three can be used. Start-up refuses to go on
// without them.
std::string PrepareProfile() noexcept;

}  // namespace velnor::paths
