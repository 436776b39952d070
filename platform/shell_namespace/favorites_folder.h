#pragma once
// The Favorites folder and its sub-folders: plain directories under
// $XDG_DATA_HOME/velnor/Favorites holding .url files, shell links, symbolic
// links and further folders.
//
//  * Enumeration lists what is there, in directory order; CompareIDs gives
//    the order to show: folders first, then names without regard to case.
//  * Display names drop the ".url" and ".lnk" endings; the parsing name is
//    the full path.
//  * Dot files (and desktop.ini) are hidden: listed only on request.
//  * A folder whose desktop.ini has a [Channel] section is a channel
//    shortcut, with that type name.
//  * A symbolic link takes its type and folder-ness from its target and
//    carries the link attribute.
#include <filesystem>

#include "platform/shell_namespace/shell_folder.h"

namespace velnor::platform {

class FileSystemFolder final : public IShellFolder {
 public:
  explicit FileSystemFolder(std::filesystem::path directory);

  // $XDG_DATA_HOME/velnor/Favorites.
  static std::filesystem::path FavoritesDirectory();

  const std::filesystem::path& Path() const { return directory_; }

  std::vector<PidlPtr> EnumObjects(std::uint32_t flags) override;
  HRESULT CompareIDs(std::intptr_t column, LPCITEMIDLIST first, LPCITEMIDLIST second) override;
  SFGAOF GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) override;
  STRRET GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) override;
  // Files and folders have no info tip.
  RefPtr<IQueryInfo> GetInfoTipObject(LPCITEMIDLIST item) override;

 protected:
  RefPtr<IShellFolder> BindToChild(LPCITEMIDLIST item) override;

 private:
  std::filesystem::path directory_;
};

// True when `directory` holds a desktop.ini with a [Channel] section.
bool IsChannelFolder(const std::filesystem::path& directory);

}  // namespace velnor::platform
