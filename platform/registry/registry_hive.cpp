// The hive file: cached reads, locked atomic rewrites, and a damaged file
// left strictly alone.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/profile/paths.h"
#include "platform/registry/registry.h"

namespace velnor::platform {
namespace {

// Bigger files are not read: a settings hive is a few kilobytes.
constexpr off_t kMaxHiveBytes = 16 * 1024 * 1024;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and says whether the close reported an error (a late write error).
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Which file the path named when it was read: a rewrite makes a new inode, an
// edit in place changes the size or the modification time.
struct FileIdentity {
  int error = 0;  // errno of a failed look-up (ENOENT: no file); 0 when found
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;

  static FileIdentity Of(const struct stat& st) {
    return {0, st.st_dev, st.st_ino, st.st_size, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  }
  static FileIdentity Failed(int error) { return {error}; }
  static FileIdentity OfPath(const std::filesystem::path& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? Of(st) : Failed(errno);
  }
  bool operator==(const FileIdentity&) const = default;
};

struct Snapshot {
  FileIdentity identity;
  HiveDocument document;
  std::string damage;  // why the file cannot be used; empty when it can
};

Snapshot Load(const std::filesystem::path& file) {
  const UniqueFd fd(OpenRetrying(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    const int error = errno;
    if (error == ENOENT) return {FileIdentity::Failed(ENOENT), {}, {}};
    return {FileIdentity::OfPath(file), {}, std::string("cannot be opened: ") + std::strerror(error)};
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return {FileIdentity::OfPath(file), {}, "cannot be examined"};
  Snapshot snapshot{FileIdentity::Of(st), {}, {}};
  if (!S_ISREG(st.st_mode)) {
    snapshot.damage = "is not a regular file";
    return snapshot;
  }
  if (st.st_size > kMaxHiveBytes) {
    snapshot.damage = "is too large";
    return snapshot;
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      snapshot.damage = std::string("cannot be read: ") + std::strerror(errno);
      return snapshot;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > static_cast<std::size_t>(kMaxHiveBytes)) {
      snapshot.damage = "is too large";
      return snapshot;
    }
  }
  try {
    snapshot.document = ParseHive(text);
  } catch (const RegistryError& e) {
    snapshot.damage = e.what();
  }
  return snapshot;
}

// Removes a temporary file unless it was renamed into place.
class TemporaryName {
 public:
  explicit TemporaryName(std::string path) : path_(std::move(path)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace

HiveFileOps HiveFileOps::Real() {
  HiveFileOps ops;
  ops.write_all = [](int fd, const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t wrote = ::write(fd, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
    return true;
  };
  ops.sync = [](int fd) { return ::fsync(fd) == 0; };
  ops.rename = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
  };
  return ops;
}

namespace {

// The temporary file of a writer that died before renaming it (mkostemp's
// six-character suffix after "<hive>.tmp-"). Called under the writers' lock:
// every living writer makes and renames its temporary file while holding
// it, so any such file found then belongs to nobody.
void RemoveLeftTemporaries(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::string prefix = file.filename().string() + ".tmp-";
  // Tidying never throws: a folder that cannot be read must not cost the write.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error) || it->is_symlink(kind_error)) continue;
    static_cast<void>(::unlink(it->path().c_str()));
  }
}

}  // namespace

// The last state read, and the file state whose damage was last reported, so
// a damaged file is reported once rather than on every read. One thread only.
struct Hive::Cache {
  std::optional<Snapshot> last;
  std::optional<FileIdentity> reported;

  const Snapshot& Remember(const std::filesystem::path& file, Snapshot snapshot) {
    if (!snapshot.damage.empty() && reported != snapshot.identity) {
      reported = snapshot.identity;
      std::fprintf(stderr,
                   "velnor: the settings file %s is damaged (%s); it is left as it is, and settings are neither read "
                   "from it nor written to it\n",
                   file.c_str(), snapshot.damage.c_str());
      std::fflush(stderr);
    }
    last = std::move(snapshot);
    return *last;
  }

  const Snapshot& Current(const std::filesystem::path& file) {
    if (last && last->identity == FileIdentity::OfPath(file)) return *last;
    return Remember(file, Load(file));
  }
};

Hive::Hive(std::filesystem::path file, HiveFileOps ops)
    : file_(std::move(file)), ops_(std::move(ops)), cache_(std::make_unique<Cache>()) {}

Hive::~Hive() = default;

HiveDocument Hive::Read() { return cache_->Current(file_).document; }

bool Hive::Damaged() { return !cache_->Current(file_).damage.empty(); }

void Hive::Modify(const std::function<void(HiveDocument&)>& change) {
  const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
  if (const std::string refused = paths::PrepareDir(folder); !refused.empty()) throw RegistryError(refused);

  // Writers take turns: each re-reads the file under the lock, so no change
  // made by another process in between is lost.
  const std::string lock_path = file_.string() + ".lock";
  const UniqueFd lock(OpenRetrying(lock_path.c_str(), O_RDWR | O_CREAT, 0600));
  if (!lock) throw RegistryError("Cannot open the lock file " + lock_path);
  int locked;
  do {
    locked = ::flock(lock.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) throw RegistryError("Cannot lock " + lock_path);
  RemoveLeftTemporaries(file_, folder);

  const Snapshot& current = cache_->Remember(file_, Load(file_));
  if (!current.damage.empty()) {
    throw RegistryError("The registry file " + file_.string() + " " + current.damage + "; it is not changed");
  }
  HiveDocument next = current.document;
  change(next);
  if (next == current.document) return;  // nothing to write
  const std::string text = FormatHive(next);

  // mkostemp creates the file with owner-only access (0600).
  std::string temporary = file_.string() + ".tmp-XXXXXX";
  UniqueFd out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!out) {
    const int error = errno;
    throw RegistryError("Cannot create a temporary file beside " + file_.string(), error);
  }
  TemporaryName cleanup(temporary);
  if (!ops_.write_all(out.get(), text.data(), text.size())) {
    const int error = errno;
    throw RegistryError("Cannot write " + temporary, error);
  }
  if (!ops_.sync(out.get())) {
    const int error = errno;
    throw RegistryError("Cannot flush " + temporary + " to disk", error);
  }
  // File times come from a coarse clock: two writes within one tick could
  // leave a reader's cached state looking current. Stamp the precise time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (::clock_gettime(CLOCK_REALTIME, &times[1]) == 0) static_cast<void>(::futimens(out.get(), times));
  struct stat st;
  if (::fstat(out.get(), &st) != 0) throw RegistryError("Cannot examine " + temporary);
  if (!out.Close()) {
    const int error = errno;
    throw RegistryError("Cannot close " + temporary, error);
  }
  if (!ops_.rename(temporary, file_)) {
    const int error = errno;
    throw RegistryError("Cannot replace " + file_.string(), error);
  }
  cleanup.Keep();

  // Makes the rename itself durable. The new file is already in place and
  // complete, so a folder that cannot be flushed does not undo the write.
  if (const UniqueFd dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY)); dir) {
    static_cast<void>(ops_.sync(dir.get()));
  }
  cache_->Remember(file_, Snapshot{FileIdentity::Of(st), std::move(next), {}});
}

Hive& Hive::CurrentUser() {
  static Hive hive(paths::ConfigDir() / "user.reg");
  return hive;
}

}  // namespace velnor::platform
