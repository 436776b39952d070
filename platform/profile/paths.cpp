/*
 * Works out where the browser's configuration, data and cache live for the current user, and
 * creates and checks those folders. Each location is computed afresh from the environment on every
 * call, falling back to the home folder, and computing it touches no disk folder. Failure to find
 * a home is thrown as ProfileError, while the preparing functions turn failures into a message,
 * with an empty string meaning success.
 */
#include "platform/profile/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace velnor::paths {
namespace {

std::optional<std::filesystem::path> AbsolutePath(const char* value) {
  // Unset, empty and relative values all count as absent, so the result never depends on the
  // working directory.
  if (!value || *value != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// The home folder the password database gives the effective user.
std::optional<std::filesystem::path> HomeOfUser() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  while (true) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit. From 16384 bytes the buffer doubles up to 1 MiB; an
    // ERANGE at that size ends the loop as no home found.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found) return std::nullopt;
    return AbsolutePath(found->pw_dir);
  }
}

std::filesystem::path Home() {
  if (auto home = AbsolutePath(std::getenv("HOME"))) return *home;
  if (auto home = HomeOfUser()) return *home;
  throw ProfileError(
      "找不到当前用户的主文件夹：HOME 未设置或不是绝对路径，用户数据库中也没有这个用户的主文件夹。"
      "Velnor浏览器不会把用户资料放到别人也能使用的文件夹里。");
}

std::filesystem::path Base(const char* variable, const char* fallbackBelowHome) {
  // Home() is reached only without a usable variable, so a missing home does no harm when the
  // variable is set.
  if (auto value = AbsolutePath(std::getenv(variable))) return *value;
  return Home() / fallbackBelowHome;
}

std::string Quoted(const std::filesystem::path& dir) { return "“" + dir.string() + "”"; }

// Creates each missing folder of `dir` with owner-only access from the start.
std::string CreateMissing(const std::filesystem::path& dir) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : dir) {
    partial /= part;
    struct stat st;
    // Any other stat error is passed over here; the stat in PrepareDir reports it if it affects
    // the final folder.
    if (::stat(partial.c_str(), &st) == 0 || errno != ENOENT) continue;
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return "无法创建文件夹" + Quoted(partial) + "：" + std::strerror(errno);
  }
  return {};
}

}  // namespace

std::filesystem::path ConfigDir() { return Base("XDG_CONFIG_HOME", ".config") / "velnor"; }
std::filesystem::path DataDir() { return Base("XDG_DATA_HOME", ".local/share") / "velnor"; }
std::filesystem::path CacheDir() { return Base("XDG_CACHE_HOME", ".cache") / "velnor"; }

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::string PrepareDir(const std::filesystem::path& dir) noexcept {
  try {
    if (dir.empty()) return "文件夹的路径是空的。";
    if (std::string failure = CreateMissing(dir); !failure.empty()) return failure;
    // Whatever the name leads to, a link included, is what gets written to.
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return "无法打开文件夹" + Quoted(dir) + "：" + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return Quoted(dir) + "不是文件夹。";
    if (st.st_uid != ::geteuid())
      return "文件夹" + Quoted(dir) + "属于另一个用户（用户号 " + std::to_string(st.st_uid) +
             "），Velnor浏览器不会在其中保存用户资料。";
    // Mode 0755 passes, 0775 is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return "其他用户也可以写入文件夹" + Quoted(dir) + "，Velnor浏览器不会在其中保存用户资料。";
    return {};
  } catch (const std::exception& e) {
    return std::string("无法检查文件夹：") + e.what();
  }
}

bool EnsureDir(const std::filesystem::path& dir) noexcept { return PrepareDir(dir).empty(); }

std::string PrepareProfile() noexcept {
  try {
    // All three paths are computed before the loop starts, so a missing home throws before any
    // folder is created.
    for (const std::filesystem::path& dir : {ConfigDir(), DataDir(), CacheDir()})
      if (std::string refused = PrepareDir(dir); !refused.empty()) return refused;
    return {};
  } catch (const ProfileError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("无法准备用户资料文件夹：") + e.what();
  }
}

}  // namespace velnor::paths
