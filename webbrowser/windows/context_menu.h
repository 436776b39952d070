#pragma once
// The page's context menu in Chinese, whatever the session's language: the
// engine's items relabelled, its developer and language-bound items left
// out, and "open in a new window" turned into opening a new tab.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace velnor {

// The caption of an engine item; null for items the menu leaves out.
const char* ChineseCaptionFor(WebKitContextMenuAction action);

// Rebuilds `menu` in place. `open_in_tab` opens an address in a new tab
// behind the current one; it is what the new-tab items do. `link` and
// `image`: the addresses under the pointer ("" when none).
void MakeChineseContextMenu(WebKitContextMenu* menu, const std::string& link, const std::string& image,
                            const std::function<void(const std::string&)>& open_in_tab);

}  // namespace velnor
