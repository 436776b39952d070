#pragma once
// The root of the shell namespace and the special folders below it.
//
// Absolute item lists start at the desktop: their first item names one of the
// special folders (Favorites, History), the following items walk down from
// there. The desktop binds such lists to folders.
#include <filesystem>
#include <string>

#include "platform/shell_namespace/history_folder.h"
#include "platform/shell_namespace/shell_folder.h"

namespace velnor::platform {

inline constexpr int CSIDL_FAVORITES = 0x0006;
inline constexpr int CSIDL_HISTORY = 0x0022;

class DesktopFolder final : public IShellFolder {
 public:
  // `history` is what the History folder shows.
  explicit DesktopFolder(HistorySource history);

  // The special folders.
  std::vector<PidlPtr> EnumObjects(std::uint32_t flags) override;
  HRESULT CompareIDs(std::intptr_t column, LPCITEMIDLIST first, LPCITEMIDLIST second) override;
  SFGAOF GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) override;
  STRRET GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) override;
  RefPtr<IQueryInfo> GetInfoTipObject(LPCITEMIDLIST item) override;

 protected:
  RefPtr<IShellFolder> BindToChild(LPCITEMIDLIST item) override;

 private:
  HistorySource history_;
};

// The user's desktop: Favorites under $XDG_DATA_HOME/velnor, History over
// the user's history store, read against the system clock.
RefPtr<IShellFolder> SHGetDesktopFolder();

// The absolute list of a special folder (CSIDL_FAVORITES, CSIDL_HISTORY).
// The Favorites folder is created when missing. Throws ShellError for any
// other folder, or when Favorites cannot be created.
PidlPtr SHGetSpecialFolderLocation(int csidl);

// The file-system path of an absolute list (Favorites and below); "" for
// anything else.
std::string SHGetPathFromIDList(LPCITEMIDLIST absolute);

}  // namespace velnor::platform
