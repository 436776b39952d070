#pragma once
// Which file a path names and when it was last written: tells a rewritten
// file from one left alone.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

namespace velnor::testing {

struct FileStamp {
  ino_t inode;
  std::int64_t mtime_ns;
  bool operator==(const FileStamp&) const = default;
};

inline FileStamp StampOf(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace velnor::testing
