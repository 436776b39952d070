#pragma once
// A shell folder's items as the menus list them: sorted by the folder's own
// order, and their display names.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/shell_namespace/item_id_list.h"
#include "platform/shell_namespace/shell_folder.h"
#include "shell/ie_utils.h"

namespace velnor::testing {

inline std::vector<platform::PidlPtr> Sorted(platform::IShellFolder& folder, std::uint32_t flags) {
  std::vector<platform::PidlPtr> list = folder.EnumObjects(flags);
  std::sort(list.begin(), list.end(), [&](const platform::PidlPtr& a, const platform::PidlPtr& b) {
    return platform::CompareResultOrder(folder.CompareIDs(0, a.get(), b.get())) < 0;
  });
  return list;
}

inline std::vector<std::string> Names(platform::IShellFolder& folder, const std::vector<platform::PidlPtr>& list) {
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const platform::PidlPtr& item : list) names.push_back(GetDisplayName(&folder, item.get()));
  return names;
}

}  // namespace velnor::testing
