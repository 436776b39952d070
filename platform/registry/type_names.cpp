/*
 * Gives the Chinese type names for shortcuts, channels, folders and files, with ForExtension
 * choosing by file extension. The fixed names are function-local statics, built on first use, so
 * the returned references stay good until the program exits.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/registry/registry.h"

namespace velnor::platform {

const std::string& TypeNames::InternetShortcut() {
  static const std::string name = "Internet 快捷方式";
  return name;
}

const std::string& TypeNames::ChannelShortcut() {
  static const std::string name = "频道快捷方式";
  return name;
}

const std::string& TypeNames::ShellLink() {
  static const std::string name = "快捷方式";
  return name;
}

const std::string& TypeNames::Folder() {
  static const std::string name = "文件夹";
  return name;
}

std::string TypeNames::ForExtension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == ".url") return InternetShortcut();
  if (lower == ".lnk") return ShellLink();
  // An empty extension, a lone dot or text without a leading dot gets the bare word; ".txt" goes
  // on to become "TXT 文件".
  if (lower.size() <= 1 || lower[0] != '.') return "文件";
  std::string upper = lower.substr(1);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper + " 文件";
}

}  // namespace velnor::platform
