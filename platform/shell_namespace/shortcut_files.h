#pragma once
// Readers for the two kinds of shortcut file a Favorites folder holds, and
// the writer of internet shortcuts.
//
// Internet shortcuts (.url) are INI text: [InternetShortcut] URL=...; the
// value is UTF-8, or GB18030/GBK when its bytes are not UTF-8; a
// [InternetShortcut.W] section holds the same value in UTF-7 and wins where
// present. Shell links (.lnk) are the binary shell link format; we take the
// target's local base path and common path suffix from its LinkInfo. On
// Linux a symbolic link plays the part of a shell link.
//
// Shortcut files come from anywhere: malformed content gives an empty result.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velnor::platform {

// Files larger than this are not shortcuts; they are not read.
inline constexpr std::size_t kMaxShortcutFileBytes = 1024 * 1024;

// The URL of an internet shortcut's content; "" when there is none.
std::string ParseUrlShortcut(std::string_view bytes);
// The URL of the internet shortcut file at `path`; "" on any failure.
std::string ReadUrlShortcutFile(const std::filesystem::path& path);
// The icon file an internet shortcut names (IconFile=, as shortcut files
// keep it for file managers); "" when none. Outside input like the rest.
std::string ParseUrlShortcutIconFile(std::string_view bytes);
std::string ReadUrlShortcutIconFile(const std::filesystem::path& path);
// Both from one read of the file: its URL, and its icon file in `icon_file`.
std::string ReadUrlShortcutFile(const std::filesystem::path& path, std::string& icon_file);

// Writes an internet shortcut (UTF-8) to `path`, replacing the file
// atomically; on failure the old file stays as it was. Addresses holding a
// line break or NUL cannot be written.
bool WriteUrlShortcut(const std::filesystem::path& path, std::string_view url);
// Writes a new internet shortcut at `path` the same way, never replacing an
// existing file; with `icon_file` it also names that icon (IconFile=, with
// IconIndex=0). 0, or the errno of the failure (EEXIST: the name is taken;
// EINVAL: an address or icon path that cannot be written).
int CreateUrlShortcut(const std::filesystem::path& path, std::string_view url,
                      const std::filesystem::path& icon_file = {});

// The target path of a shell link's content; "" when it has none we can use.
std::string ParseShellLink(std::span<const std::uint8_t> bytes);
// The target of the link at `path`: a symbolic link's final target (which
// must exist), else the path a shell link file names; "" on any failure.
std::string ResolveLinkFile(const std::filesystem::path& path);

}  // namespace velnor::platform
