/*
 * Works out the program's folders from the environment and creates folders on request. ConfigDir,
 * DataDir and CacheDir only build a path, from an XDG base or a default below the home folder;
 * creating it is left to EnsureDir.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace velnor::paths {
namespace {

std::filesystem::path Home() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return "/tmp";
}

std::filesystem::path Base(const char* variable, const char* fallbackBelowHome) {
  // A relative value is ignored: XDG_DATA_HOME=data with HOME=/home/u gives /home/u/.local/share.
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  return Home() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path ConfigDir() { return Base("XDG_CONFIG_HOME", ".config") / "velnor"; }
std::filesystem::path DataDir() { return Base("XDG_DATA_HOME", ".local/share") / "velnor"; }
std::filesystem::path CacheDir() { return Base("XDG_CACHE_HOME", ".cache") / "velnor"; }

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Passing `ec` again means that a failure here too yields an empty path, not an exception.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

bool EnsureDir(const std::filesystem::path& dir) noexcept {
  std::error_code ec;
  // A folder that already exists keeps its access mode; chmod is reached only after a successful
  // creation.
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  ::chmod(dir.c_str(), 0700);
  return true;
}

}  // namespace velnor::paths
