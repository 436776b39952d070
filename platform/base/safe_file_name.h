#pragma once
// Names from web pages and from the user made fit to name a file.
#include <cstddef>
#include <string>
#include <string_view>

namespace velnor::platform {

// Longest name, in bytes, that a title or a typed name keeps.
inline constexpr std::size_t kMaxFavoriteNameBytes = 120;
inline constexpr const char* kFallbackFavoriteName = "网页";
inline constexpr const char* kNewFolderName = "新建文件夹";

// `text` made fit to name one entry of a folder: valid UTF-8; control, line
// and direction-override characters become blanks; "/", "\" and the other
// characters Windows and FAT refuse (: * ? " < > |) become "_"; runs of
// blanks and of dots shrink to one; no leading or trailing blank or dot; at
// most kMaxFavoriteNameBytes bytes, cut between characters; `fallback` when
// nothing is left. The result is never "", "." or "..", and holds no "/".
std::string MakeSafeFileName(std::string_view text, std::string_view fallback = kFallbackFavoriteName);

}  // namespace velnor::platform
