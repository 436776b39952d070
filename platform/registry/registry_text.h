#pragma once
// Text rules shared by the hive parser, the hive writer and TRegistry.
// Internal to the registry; other folders use platform/registry.h.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::platform::registry_text {

// The comparison form of a key or value name: equal for names that differ
// only in letter case (Unicode case folding). Safe on any bytes.
std::string FoldCase(std::string_view name);

// A key path as the hive holds it: "HKEY_<ROOT>\Part\Part", UTF-8, no empty
// part, no control character.
bool IsValidKeyPath(std::string_view path);
// A value name: UTF-8 without control characters ("" is the default value).
bool IsValidValueName(std::string_view name);

// UTF-16LE bytes (as .reg files hold hex(1), hex(2) and hex(7)) to UTF-8,
// ending at the first NUL; broken surrogates become U+FFFD, an odd last
// byte is ignored.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes);
// UTF-8 to UTF-16LE bytes with a terminating NUL, as a string value is stored.
std::vector<std::uint8_t> Utf8ToUtf16(std::string_view text);

// "\"-separated parts of a path; empty parts are dropped.
std::vector<std::string_view> SplitPath(std::string_view path);

}  // namespace velnor::platform::registry_text
