/*
 * Extracts addresses and paths from shortcut files, and writes internet shortcuts. Parsing is kept
 * apart from file access: the Read functions and ResolveLinkFile load a file through ReadSmallFile
 * and pass its bytes to the parsers, which work on memory alone. INI text goes through IniValue
 * and then a conversion to UTF-8, while shell links are walked by offset with bounds-checked
 * reads. Both public writers end in WriteShortcutFile and differ in whether an existing file may
 * be replaced and whether an icon can be named.
 */
#include "platform/shell_namespace/shortcut_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/gobject_ref.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;

// Owns one descriptor and closes it on every way out. It cannot be copied, since two owners would
// close the same number twice.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting whether the close succeeded.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  // Negative when the open failed or Close() has run; the destructor then leaves it alone.
  int fd_;
};

// The whole content of a regular file of at most kMaxShortcutFileBytes.
// Opens without blocking, so a FIFO in a Favorites folder cannot hang us.
std::optional<std::string> ReadSmallFile(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read
  // below.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string content;
  std::array<char, 16 * 1024> buffer;
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(got));
    // Counted on the bytes actually read, so a file that grows meanwhile is still stopped. Content
    // never exceeds the limit by more than one 16 KiB buffer.
    if (content.size() > kMaxShortcutFileBytes) return std::nullopt;
  }
  return content;
}

// Gives "" when g_convert fails, so callers cannot tell a failed conversion from empty text.
std::string Convert(std::string_view bytes, const char* from) {
  gsize written = 0;
  GErrorOut error;
  GCharPtr converted(
      g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from, nullptr, &written, error.out()));
  if (!converted) return {};
  std::string text(converted.get(), written);
  // Decoding can produce a NUL that the encoded bytes did not show. Without one, find gives npos
  // and the whole text is kept.
  return text.substr(0, text.find('\0'));
}

// Legacy 8-bit text: UTF-8 when it is, else the Chinese national code page.
std::string DecodeLegacyText(std::string_view bytes) {
  // UTF-8 has to be tried first, because many UTF-8 sequences are also valid GB18030 for other
  // characters. The bytes C4 E3 are not valid UTF-8, so they are converted and become "你".
  if (utf8::IsValid(bytes)) return std::string(bytes);
  return Convert(bytes, "GB18030");
}

// Dropping '\r' here is what lets IniValue split at '\n' alone and still read CRLF files.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The raw value of `key` in the first `section` of INI text that has it.
std::optional<std::string_view> IniValue(std::string_view text, std::string_view section, std::string_view key) {
  // The value returned is a view into `text`, which must outlive it. A section that lacks the key
  // does not end the search; a later one of the same name is searched too.
  bool in_section = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      // A heading without its ']' matches nothing and still ends the section before it.
      in_section = close != std::string_view::npos && EqualsIgnoringCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!in_section) continue;
    // Only the first '=' separates, so "URL=x?a=1" gives "x?a=1". A line such as ";URL=x" has the
    // key ";URL" and is passed over.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !EqualsIgnoringCase(Trim(line.substr(0, equals)), key)) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // The size test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string ParseUrlShortcut(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = Convert(bytes.substr(2), "UTF-16LE");  // written by some Windows tools
    // From here on the views returned by IniValue point into `text`, so it has to live until the
    // function returns.
    bytes = text;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    // Left in place, the mark would hide the '[' of a heading on the first line, and that section
    // would be missed.
    bytes.remove_prefix(3);
  }
  // The UTF-7 value is preferred: "+T2A-" becomes "你". If it is absent, empty, holds a NUL or
  // cannot be converted, the plain section below is used.
  if (auto wide = IniValue(bytes, "InternetShortcut.W", "URL")) {
    if (!wide->empty() && std::string_view(*wide).find('\0') == std::string_view::npos) {
      std::string url = Convert(*wide, "UTF-7");
      if (!url.empty()) return url;
    }
  }
  if (auto value = IniValue(bytes, "InternetShortcut", "URL")) {
    std::string url = DecodeLegacyText(value->substr(0, value->find('\0')));
    return url;
  }
  return {};
}

std::string ReadUrlShortcutFile(const std::filesystem::path& path) {
  const std::optional<std::string> content = ReadSmallFile(path);
  return content ? ParseUrlShortcut(*content) : std::string();
}

std::string ParseUrlShortcutIconFile(std::string_view bytes) {
  const auto value = IniValue(bytes, "InternetShortcut", "IconFile");
  return value ? DecodeLegacyText(value->substr(0, value->find('\0'))) : std::string();
}

std::string ReadUrlShortcutFile(const std::filesystem::path& path, std::string& icon_file) {
  const std::optional<std::string> content = ReadSmallFile(path);
  // Assigned on failure too, so the caller's earlier value never survives the call.
  icon_file = content ? ParseUrlShortcutIconFile(*content) : std::string();
  return content ? ParseUrlShortcut(*content) : std::string();
}

std::string ReadUrlShortcutIconFile(const std::filesystem::path& path) {
  const std::optional<std::string> content = ReadSmallFile(path);
  return content ? ParseUrlShortcutIconFile(*content) : std::string();
}

namespace {

// Writes the shortcut to a hidden temporary file beside `path`, synced, and
// then gives it its name in one step: a reader (or the next start, after a
// crash) finds the whole old file, the whole new one, or none, never a part.
// Without `replace` an existing file is left as it is (EEXIST). 0 or errno.
int WriteShortcutFile(const fs::path& path, std::string_view url, bool replace, const fs::path& icon_file = {}) {
  // The length is given because the NUL would otherwise end the set after two characters.
  constexpr std::string_view kLineEnds("\r\n\0", 3);
  // A line break in the address would start a new INI line, and what follows could be read as
  // another key.
  if (url.empty() || url.find_first_of(kLineEnds) != std::string_view::npos) return EINVAL;
  if (icon_file.native().find_first_of(kLineEnds) != std::string::npos) return EINVAL;
  std::string content = "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
  if (!icon_file.empty()) content += "IconFile=" + icon_file.native() + "\r\nIconIndex=0\r\n";

  // The temporary file lies in the target's own folder because a rename cannot cross file systems.
  // For "a.url" the pattern is ".a.url.XXXXXX"; mkostemp writes the real name over the X's, so
  // temp_name is the file's name from then on.
  std::string temp_name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(temp_name.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  int error = 0;
  for (std::size_t done = 0; error == 0 && done < content.size();) {
    const ssize_t wrote = ::write(fd.get(), content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes, and the loop goes on from `done`. A write of
    // nothing counts as EIO, or the loop could spin forever.
    if (wrote <= 0)
      error = wrote < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(wrote);
  }
  // The data must reach the disk before the file gets its final name, or a crash could leave that
  // name on an incomplete file.
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  // Some file systems report a failed write only at close. An earlier error is kept, as it is
  // nearer the cause.
  if (!fd.Close() && error == 0) error = errno;
  if (error == 0) {
    if (replace) {
      if (::rename(temp_name.c_str(), path.c_str()) != 0) error = errno;
    } else if (::renameat2(AT_FDCWD, temp_name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
      // A file system that cannot refuse in the rename: a hard link refuses too.
      if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
        error = ::link(temp_name.c_str(), path.c_str()) == 0 ? 0 : errno;
      // A successful link leaves the file with two names, so the temporary one is removed; a
      // rename has already used it up.
      if (error == 0) ::unlink(temp_name.c_str());
    }
  }
  if (error != 0) {
    ::unlink(temp_name.c_str());
    return error;
  }
  // Make the rename itself durable; a failure here leaves a good file.
  UniqueFd directory(
      ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
  return 0;
}

}  // namespace

bool WriteUrlShortcut(const std::filesystem::path& path, std::string_view url) {
  return WriteShortcutFile(path, url, true) == 0;
}

int CreateUrlShortcut(const std::filesystem::path& path, std::string_view url, const std::filesystem::path& icon_file) {
  return WriteShortcutFile(path, url, false, icon_file);
}

namespace {

// Little-endian reads that answer nothing past the end of the bytes.
class LinkReader {
 public:
  explicit LinkReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> U32(std::size_t at) const { return Number(at, 4); }
  std::optional<std::uint32_t> U16(std::size_t at) const { return Number(at, 2); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::optional<std::uint32_t> Number(std::size_t at, std::size_t width) const {
    // Compares by subtraction, because at + width could wrap round for a huge offset.
    if (at > bytes_.size() || bytes_.size() - at < width) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes_[at + i]) << (8 * i);
    return value;
  }
  std::span<const std::uint8_t> bytes_;
};

constexpr std::uint32_t kShellLinkHeaderSize = 0x4C;
constexpr std::array<std::uint8_t, 16> kShellLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kHasLinkTargetIdList = 0x0001;
constexpr std::uint32_t kHasLinkInfo = 0x0002;
constexpr std::uint32_t kForceNoLinkInfo = 0x0100;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x0001;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
// The basic header plus two more 4-byte offsets, 0x1C + 8, for the Unicode base path and suffix.
constexpr std::uint32_t kLinkInfoHeaderSizeWithUnicode = 0x24;

// NUL-terminated 8-bit text at `offset` of `block`.
std::optional<std::string> AnsiStringAt(std::span<const std::uint8_t> block, std::uint32_t offset) {
  if (offset >= block.size()) return std::nullopt;
  const auto start = block.begin() + offset;
  const auto nul = std::find(start, block.end(), 0);
  if (nul == block.end()) return std::nullopt;
  const std::string_view raw(reinterpret_cast<const char*>(&*start), static_cast<std::size_t>(nul - start));
  // An empty string in the file is a real value, unlike nullopt. Since raw text is not empty
  // below, an empty result there means that the conversion failed.
  if (raw.empty()) return std::string();
  std::string text = DecodeLegacyText(raw);
  if (text.empty()) return std::nullopt;
  return text;
}

// NUL-terminated UTF-16LE text at `offset` of `block`.
std::optional<std::string> UnicodeStringAt(std::span<const std::uint8_t> block, std::uint32_t offset) {
  std::vector<gunichar2> units;
  // Takes whole two-byte units only. Text that reaches the block's end without a zero unit gives
  // nullopt.
  for (std::size_t at = offset; at + 1 < block.size(); at += 2) {
    const auto unit = static_cast<gunichar2>(block[at] | (block[at + 1] << 8));
    if (unit == 0) {
      if (units.empty()) return std::string();
      GCharPtr text(g_utf16_to_utf8(units.data(), static_cast<glong>(units.size()), nullptr, nullptr, nullptr));
      // Fails on malformed UTF-16 such as an unpaired surrogate.
      if (!text) return std::nullopt;
      return std::string(text.get());
    }
    units.push_back(unit);
  }
  return std::nullopt;
}

}  // namespace

std::string ParseShellLink(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kShellLinkHeaderSize) return {};
  const LinkReader link(bytes);
  if (link.U32(0) != kShellLinkHeaderSize) return {};
  if (!std::equal(kShellLinkClsid.begin(), kShellLinkClsid.end(), bytes.begin() + 4)) return {};
  // Can be dereferenced untested, as the size check above covers the whole 0x4C-byte header.
  const std::uint32_t flags = *link.U32(0x14);
  if (!(flags & kHasLinkInfo) || (flags & kForceNoLinkInfo)) return {};

  std::size_t at = kShellLinkHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    const auto id_list_size = link.U16(at);
    if (!id_list_size) return {};
    // The stored size leaves out its own two bytes: a list of 0x10 bytes moves `at` from 0x4C to
    // 0x5E.
    at += 2 + *id_list_size;
  }

  const auto info_size = link.U32(at);
  const auto header_size = link.U32(at + 4);
  // Once this passes, the block holds at least 0x1C bytes, so the reads at 8, 0x10 and 0x18 below
  // always succeed. The min() keeps the subtraction from wrapping when `at` lies past the end.
  if (!info_size || !header_size || *info_size < kLinkInfoHeaderSize || *header_size < kLinkInfoHeaderSize ||
      *header_size > *info_size || bytes.size() - std::min(at, bytes.size()) < *info_size)
    return {};
  // The string offsets count from the start of this block, not of the file.
  const std::span<const std::uint8_t> info = bytes.subspan(at, *info_size);
  const LinkReader block(info);
  const std::uint32_t info_flags = *block.U32(8);
  if (!(info_flags & kVolumeIdAndLocalBasePath)) return {};  // a network share only

  std::optional<std::string> base;
  std::optional<std::string> suffix;
  // The header's size tells whether the two Unicode offsets exist: they fill 0x1C to 0x23. An
  // offset of zero is treated as absent.
  if (*header_size >= kLinkInfoHeaderSizeWithUnicode) {
    const auto base_offset = block.U32(0x1C);
    const auto suffix_offset = block.U32(0x20);
    if (base_offset && *base_offset) base = UnicodeStringAt(info, *base_offset);
    if (suffix_offset && *suffix_offset) suffix = UnicodeStringAt(info, *suffix_offset);
  }
  // Each part falls back to its 8-bit form separately, so the base may come from Unicode and the
  // suffix from 8-bit text.
  if (!base) base = AnsiStringAt(info, *block.U32(0x10));
  if (!suffix) suffix = AnsiStringAt(info, *block.U32(0x18));
  if (!base || !suffix) return {};
  // Joined with no separator added: "C:\" and "a.txt" give "C:\a.txt". The path is returned as
  // stored, without a check that it exists.
  return *base + *suffix;
}

std::string ResolveLinkFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Tested before reading, because opening a symbolic link would read its target's content
  // instead.
  if (fs::is_symlink(path, ec)) {
    const fs::path target = fs::canonical(path, ec);
    return ec ? std::string() : target.string();
  }
  const std::optional<std::string> content = ReadSmallFile(path);
  if (!content) return {};
  return ParseShellLink({reinterpret_cast<const std::uint8_t*>(content->data()), content->size()});
}

}  // namespace velnor::platform
