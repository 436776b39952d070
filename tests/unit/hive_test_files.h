/*
 * Makes a uniquely named folder for one test and removes it with its contents when the object goes
 * out of scope, so hive files can be written as exact bytes, handed to the registry code and read
 * back for comparison. A file that cannot be opened reads as an empty string.
 */
#pragma once
// What the hive and registry tests share: a temporary folder, whole-file reads
// and writes, and the keys of a parsed hive.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/registry/registry.h"

namespace velnor::testing {

inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\n";

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velnor-registry-XXXXXX").string();
    // Needs a writable buffer: mkdtemp replaces the six X characters in place, so pattern names
    // the real folder only after this call.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failures without throwing, which matters because an
    // exception leaving a destructor ends the process.
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<std::string> KeyPaths(const platform::HiveDocument& doc) {
  std::vector<std::string> paths;
  for (const auto& key : doc.keys) paths.push_back(key.path);
  return paths;
}

}  // namespace velnor::testing
