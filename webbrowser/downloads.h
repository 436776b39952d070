#pragma once
// Downloads: content the engine cannot show is saved to the user's download
// folder under a name that is free, never over an existing file, with its
// progress and outcome in the status bar of the browser that started it.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velnor {

// Handles every download of `context` from now on (called once, as the
// engine context is made, so no download can start before).
void WatchDownloads(WebKitWebContext* context);

// The folder downloads go to: the desktop's download folder, else ~/Downloads.
std::filesystem::path DownloadFolder();

// A file name made from a name a server suggested, by the rules of
// MakeSafeFileName (no separators, no leading dot, no control or direction
// characters, bounded length); "download" when nothing is left.
std::string SafeDownloadName(std::string_view suggested);

// What became of a failed download, in words for the user: "已取消", or
// "失败：" and why (the disk being full is named as such).
std::string DownloadFailureText(WebKitDownload* download, const GError* error);

// Creates an empty file in `folder` for `name`, or for "name (2)", "name (3)"...
// when taken, without ever opening an existing file. Returns its path, or an
// empty path when none could be created.
std::filesystem::path ReserveDownloadFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace velnor
