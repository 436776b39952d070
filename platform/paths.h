#pragma once
// Where Velnor keeps its files, following the XDG base directories:
//   config: $XDG_CONFIG_HOME/velnor   (registry hive)
//   data:   $XDG_DATA_HOME/velnor     (Favorites, history, cookies, site data)
//   cache:  $XDG_CACHE_HOME/velnor    (engine cache)
// The folders are read from the environment on every call, so tests can point
// them at temporary folders.
#include <filesystem>

namespace velnor::paths {

std::filesystem::path ConfigDir();
std::filesystem::path DataDir();
std::filesystem::path CacheDir();

// The folder that holds the running executable.
std::filesystem::path ExecutableDir();

// Creates the folder and its parents with owner-only access when missing.
// Returns false when it cannot be created.
bool EnsureDir(const std::filesystem::path& dir) noexcept;

}  // namespace velnor::paths
