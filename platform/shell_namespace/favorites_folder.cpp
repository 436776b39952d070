/*
 * Presents a directory on disk as a shell folder. EnumObjects reads the directory, and
 * DescribeEntry condenses each entry into flags, a name and an extension that are stored in the
 * item. The other methods work mostly from the decoded item, so they reflect the moment of
 * listing; BindToChild looks at the disk again before it opens a sub-folder. DisplayName is shared
 * by CompareIDs and GetDisplayNameOf, so items sort by the text they show.
 */
#include "platform/shell_namespace/favorites_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/base/utf8_text.h"
#include "platform/profile/paths.h"
#include "platform/shell_namespace/shell_items.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         g_ascii_strncasecmp(text.data() + text.size() - ending.size(), ending.data(), ending.size()) == 0;
}

bool IsHiddenName(std::string_view name) {
  // The name must not be empty, since front() is called on it unchecked. The length test keeps the
  // comparison within the view and rules out longer names such as "desktop.ini.bak".
  return name.front() == '.' || (name.size() == 11 && g_ascii_strncasecmp(name.data(), "desktop.ini", 11) == 0);
}

// What an item says about one directory entry.
struct EntryFacts {
  // A combination of the items::kFileIs bits.
  std::uint8_t flags = 0;
  std::string name;
  // Empty for a folder. For a link to an existing file it comes from the target.
  std::string extension;
};

EntryFacts DescribeEntry(const fs::directory_entry& entry) {
  EntryFacts facts;
  facts.name = entry.path().filename().string();
  std::error_code ec;
  const bool is_link = entry.is_symlink(ec);
  // A broken link has no directory behind it, so it is listed as a file and keeps the extension of
  // its own name.
  const fs::file_status target = entry.status(ec);  // follows links
  const bool is_folder = fs::is_directory(target);

  if (is_folder) facts.flags |= items::kFileIsFolder;
  if (is_link) facts.flags |= items::kFileIsLink;
  if (IsHiddenName(facts.name)) facts.flags |= items::kFileIsHidden;
  // This opens desktop.ini, so it is done for folders only.
  if (is_folder && IsChannelFolder(entry.path())) facts.flags |= items::kFileIsChannel;

  if (!is_folder) {
    facts.extension = entry.path().extension().string();
    if (is_link && fs::exists(target)) {
      // A link called "news" that leads to "site.url" gets ".url". If the path cannot be resolved,
      // the link's own extension stays.
      const fs::path resolved = fs::canonical(entry.path(), ec);
      if (!ec) facts.extension = resolved.extension().string();
    }
  }
  return facts;
}

items::FileItem DecodeOwnItem(LPCITEMIDLIST item) {
  auto file = items::DecodeFileItem(item);
  if (!file) throw ShellError("not an item of a Favorites folder");
  return *file;
}

// Takes off one ending at most, and not from folders: "News.URL" shows as "News" and "a.lnk.url"
// as "a.lnk". A file named just ".url" keeps its name, so the result is not left empty.
std::string DisplayName(const items::FileItem& file) {
  std::string_view name = file.name;
  if (!(file.flags & items::kFileIsFolder)) {
    for (std::string_view ending : {".url", ".lnk"}) {
      if (name.size() > ending.size() && EndsWithIgnoringCase(name, ending)) {
        name.remove_suffix(ending.size());
        break;
      }
    }
  }
  return utf8::MakeValid(name);
}

}  // namespace

FileSystemFolder::FileSystemFolder(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path FileSystemFolder::FavoritesDirectory() { return paths::DataDir() / "Favorites"; }

std::vector<PidlPtr> FileSystemFolder::EnumObjects(std::uint32_t flags) {
  std::error_code ec;
  fs::directory_iterator entries(directory_, fs::directory_options::skip_permission_denied, ec);
  if (ec) throw ShellError("cannot list " + directory_.string() + ": " + ec.message());
  std::vector<PidlPtr> result;
  // A failed increment makes the iterator equal to the end, so the loop stops as if the listing
  // were complete. The check after the loop tells the two cases apart and throws instead of
  // returning a partial list.
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    const EntryFacts entry = DescribeEntry(*entries);
    if ((entry.flags & items::kFileIsHidden) && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
    // The entry's own type picks the flag that must be set, so a caller wanting both kinds has to
    // pass both flags.
    if (!(flags & ((entry.flags & items::kFileIsFolder) ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))) continue;
    if (PidlPtr item = items::MakeFileItem({entry.flags, entry.name, entry.extension}))
      result.push_back(std::move(item));
  }
  if (ec) throw ShellError("cannot list " + directory_.string() + ": " + ec.message());
  return result;
}

HRESULT FileSystemFolder::CompareIDs(std::intptr_t, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const auto a = items::DecodeFileItem(first);
  const auto b = items::DecodeFileItem(second);
  if (!a || !b) return MakeCompareResult(0);
  const bool a_folder = a->flags & items::kFileIsFolder;
  const bool b_folder = b->flags & items::kFileIsFolder;
  if (a_folder != b_folder) return MakeCompareResult(a_folder ? -1 : 1);
  int order = CompareNamesIgnoringCase(DisplayName(*a), DisplayName(*b));
  // Different files can show the same name: "a.lnk" and "a.url" both appear as "a". Comparing the
  // full names puts "a.lnk" first and keeps the order stable between listings.
  if (order == 0) order = a->name.compare(b->name);
  return MakeCompareResult(order);
}

SFGAOF FileSystemFolder::GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) {
  return items::AttributesOf(DecodeOwnItem(item)) & mask;
}

STRRET FileSystemFolder::GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) {
  const items::FileItem file = DecodeOwnItem(item);
  if (flags & SHGDN_FORPARSING) {
    // Both flags together give the stored name with its ending; SHGDN_FORPARSING alone gives the
    // full path.
    if (flags & SHGDN_INFOLDER) return MakeStrRet(file.name);
    return MakeStrRet((directory_ / std::string(file.name)).string());
  }
  return MakeStrRet(DisplayName(file));
}

RefPtr<IQueryInfo> FileSystemFolder::GetInfoTipObject(LPCITEMIDLIST item) {
  // Decoding serves as the check here, and throws for an item of another kind.
  DecodeOwnItem(item);
  return nullptr;
}

RefPtr<IShellFolder> FileSystemFolder::BindToChild(LPCITEMIDLIST item) {
  const items::FileItem file = DecodeOwnItem(item);
  const fs::path child = directory_ / std::string(file.name);
  std::error_code ec;
  // The flag dates from the listing, and the directory may have been removed or replaced since.
  // is_directory follows links, so a link to a directory can be opened.
  if (!(file.flags & items::kFileIsFolder) || !fs::is_directory(child, ec))
    throw ShellError(child.string() + " is not a folder");
  return MakeRef<FileSystemFolder>(child);
}

bool IsChannelFolder(const std::filesystem::path& directory) {
  // Opened without blocking and read only when it is a regular file: a FIFO
  // of that name would otherwise hold the menu up forever.
  const std::string ini = (directory / "desktop.ini").string();
  int fd;
  do {
    // A signal can interrupt the call before the file is open, in which case it is tried again.
    fd = ::open(ini.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info {};
  // A section that starts beyond the first 64 KiB is not found.
  constexpr std::size_t kMaxBytes = 64 * 1024;
  std::string bytes;
  // The check is made on the open descriptor rather than the path, so the file examined is the one
  // that is read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.resize(kMaxBytes);
    std::size_t got = 0;
    while (got < kMaxBytes) {
      // A read may return fewer bytes than asked for, so the loop goes on until the buffer is
      // full, the file ends or an error occurs. After an error the bytes already read are still
      // searched.
      const ssize_t read = ::read(fd, bytes.data() + got, kMaxBytes - got);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) break;
      got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
  }
  ::close(fd);
  // Windows writes desktop.ini as UTF-16LE as often as not; section names
  // are ASCII, so keeping the low byte of each unit is enough to find one.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::string narrow;
    // A unit with a non-zero high byte becomes '?', since its low byte could pass for ASCII:
    // U+015B ends in 0x5b, which is '['.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) narrow.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    bytes = std::move(narrow);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    // Left in place, the byte order mark would count as part of the first line and hide a section
    // name there.
    bytes.erase(0, 3);
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    // The line excludes its '\n'; the trimming below also removes the '\r' of a Windows line
    // ending.
    std::string_view line(bytes.data() + start, end - start);
    while (!line.empty() && g_ascii_isspace(line.front())) line.remove_prefix(1);
    while (!line.empty() && g_ascii_isspace(line.back())) line.remove_suffix(1);
    // The whole trimmed line has to match, so "[Channel] x" does not count.
    if (line.size() == 9 && g_ascii_strncasecmp(line.data(), "[channel]", 9) == 0) return true;
    // After a last line without '\n', start ends up one past the size, which ends the loop.
    start = end + 1;
  }
  return false;
}

}  // namespace velnor::platform
