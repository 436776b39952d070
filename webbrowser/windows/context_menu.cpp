/*
 * Replaces the contents of an engine-made context menu with Chinese-labelled items. One pass over
 * the engine's items builds a separate list, looking up a caption by stock action; actions without
 * a caption fall out, and the two "new window" actions become items that call the caller's
 * function. Only after that pass is the menu emptied and refilled, so the list being walked
 * doesn't change underfoot. Items the engine must supply itself are carried over with an extra
 * reference.
 */
#include "webbrowser/windows/context_menu.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

namespace velnor {

const char* ChineseCaptionFor(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return "打开链接";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK: return "链接另存为...";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return "复制链接地址";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return "图片另存为...";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return "复制图片";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD: return "复制图片地址";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return "后退";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return "前进";
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return "停止";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return "刷新";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return "复制";
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return "剪切";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return "粘贴";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return "粘贴为纯文本";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return "删除";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return "全选";
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return "没有拼写建议";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return "忽略拼写";
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return "添加到词典";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return "忽略语法";
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD: return "粗体";
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC: return "斜体";
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE: return "下划线";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS: return "显示控件";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP: return "循环播放";
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN: return "全屏";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY: return "播放";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE: return "暂停";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE: return "静音";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK: return "视频另存为...";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK: return "音频另存为...";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD: return "复制视频地址";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD: return "复制音频地址";
    default: return nullptr;  // developer tools, windows, language-bound submenus
  }
}

namespace {

struct NewTabItem {
  const char* caption;
  std::string address;
};

// A menu item that opens `address` in a new tab.
WebKitContextMenuItem* NewTabMenuItem(const NewTabItem& item, const std::function<void(const std::string&)>& open) {
  using Bound = std::pair<std::string, std::function<void(const std::string&)>>;
  // The action starts with one reference, ours, which is dropped below once the menu item holds
  // its own.
  GSimpleAction* action = g_simple_action_new("velnor-open-in-new-tab", nullptr);
  // The handler owns what it opens with; it goes with the action.
  auto state = std::make_unique<Bound>(item.address, open);
  // The address and the function are copied to the heap because the item is activated after this
  // function has returned, when the caller's arguments may be gone. The destroy notify frees that
  // copy when the handler is disconnected or the action is finalized, so an item that is never
  // chosen doesn't leak it. An empty function makes the item do nothing.
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        const auto* bound = static_cast<const Bound*>(data);
        if (bound->second) bound->second(bound->first);
      }),
      state.release(), [](gpointer data, GClosure*) { std::unique_ptr<Bound> gone(static_cast<Bound*>(data)); },
      static_cast<GConnectFlags>(0));
  WebKitContextMenuItem* menu_item = webkit_context_menu_item_new_from_gaction(G_ACTION(action), item.caption, nullptr);
  g_object_unref(action);
  return menu_item;
}

}  // namespace

void MakeChineseContextMenu(WebKitContextMenu* menu, const std::string& link, const std::string& image,
                            const std::function<void(const std::string&)>& open_in_tab) {
  std::vector<WebKitContextMenuItem*> rebuilt;
  std::vector<WebKitContextMenuItem*> kept;  // items of the engine's that stay: held across the rebuild
  // A separator is only noted here and written when another item follows it. With back, separator,
  // an item left out, separator, copy, the result is back, separator, copy: the two separators
  // merge into one. A separator at the start or the end of the menu disappears.
  bool separator_due = false;
  const auto add = [&](WebKitContextMenuItem* item) {
    // With nothing before it the separator is dropped, and the flag is cleared all the same.
    if (separator_due && !rebuilt.empty()) rebuilt.push_back(webkit_context_menu_item_new_separator());
    separator_due = false;
    rebuilt.push_back(item);
  };
  // The list belongs to the menu, so the loop only reads it.
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    if (webkit_context_menu_item_is_separator(item)) {
      separator_due = true;
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
      // Without an address there is nothing to open, so the item is left out rather than shown
      // dead.
      if (!link.empty()) add(NewTabMenuItem({"在新标签页中打开链接", link}, open_in_tab));
      continue;
    }
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW) {
      if (!image.empty()) add(NewTabMenuItem({"在新标签页中打开图片", image}, open_in_tab));
      continue;
    }
    // A spelling guess is the word itself: kept as the engine made it.
    if (action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
      // This reference keeps the item alive when the menu lets go of it in the clearing below; the
      // matching unref is at the end, through `kept`.
      add(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
      kept.push_back(item);
      continue;
    }
    // A new item with the same stock action keeps the engine's own behaviour and changes only the
    // label. Items that aren't stock have no caption either and are dropped here.
    if (const char* caption = ChineseCaptionFor(action))
      add(webkit_context_menu_item_new_from_stock_action_with_label(action, caption));
  }
  webkit_context_menu_remove_all(menu);
  // The new items arrive floating and the menu takes them over. A kept guess isn't floating, so
  // the menu adds a reference of its own, and ours can then go.
  for (WebKitContextMenuItem* item : rebuilt) webkit_context_menu_append(menu, item);
  for (WebKitContextMenuItem* item : kept) g_object_unref(item);
}

}  // namespace velnor
