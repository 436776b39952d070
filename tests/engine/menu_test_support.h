#pragma once
// Looking at the favorites and history menus as the toolkit shows them, and
// using them with the pointer as a person does.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/separatormenuitem.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/shell_menu_items.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_loop.h"

namespace velnor::testing {

// One line per visible item: an entry's caption with " >" when it opens a
// submenu, a command's label, "-" for a separator, and "|disabled" after an
// item that cannot be chosen.
inline std::vector<std::string> Shown(Gtk::MenuShell& menu) {
  std::vector<std::string> lines;
  for (Gtk::Widget* child : menu.get_children()) {
    if (!child->get_visible()) continue;
    std::string line;
    if (auto* entry = dynamic_cast<TShellMenuItem*>(child)) {
      line = entry->Caption() + (entry->get_submenu() ? " >" : "");
    } else if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) {
      line = "-";
    } else if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) {
      line = item->get_label();
    }
    if (!child->get_sensitive()) line += "|disabled";
    lines.push_back(line);
  }
  return lines;
}

// The entry item captioned `caption` directly in `menu`; null when none is.
inline TShellMenuItem* FindEntry(Gtk::MenuShell& menu, const std::string& caption) {
  for (TShellMenuItem* item : EntryItems(menu))
    if (item->Caption() == caption) return item;
  return nullptr;
}

// The plain item labelled `label` directly in `menu`; null when none is.
inline Gtk::MenuItem* FindCommand(Gtk::MenuShell& menu, const std::string& label) {
  for (Gtk::Widget* child : menu.get_children())
    if (auto* item = dynamic_cast<Gtk::MenuItem*>(child); item && item->get_label() == label) return item;
  return nullptr;
}

// Opens an item's submenu (a folder's, or the rest behind "更多") as the
// toolkit does before mapping it, and closes it again.
inline Gtk::Menu& OpenFolder(Gtk::MenuItem& folder) {
  Gtk::Menu* submenu = folder.get_submenu();
  submenu->show();
  submenu->hide();
  return *submenu;
}

// Chooses `item` of `menu` as a click does: the menu closes, then the item
// is activated.
inline void Choose(Gtk::MenuShell& menu, Gtk::MenuItem& item) {
  gtk_menu_shell_activate_item(menu.gobj(), GTK_WIDGET(item.gobj()), TRUE);
}

// Opens the menu of a tool-bar button with a click on it, as a person does.
inline bool OpenToolBarMenu(Gtk::MenuButton& button, Gtk::Menu& menu) {
  Click(button);
  return RunUntil([&] { return menu.get_mapped(); }, "the menu to open; " + DisplayGrabs());
}

// Points at the folder captioned `caption` in an open menu, as a person does;
// its submenu once open, or null when the menu has no such folder or the
// submenu went away before it opened (a failure). The folder is looked for
// only now: opening a menu may list it anew.
inline Gtk::Menu* PointAt(Gtk::Menu& menu, const std::string& caption) {
  TShellMenuItem* folder = FindEntry(menu, caption);
  if (!folder || !folder->get_submenu()) return nullptr;
  Gtk::Menu* submenu = folder->get_submenu();
  // Cleared if the submenu goes while the loop runs.
  const WidgetWatch watch(*submenu);
  MovePointer(CentreOf(*folder));
  const bool opened = RunUntil([&] { return !watch.get() || submenu->get_mapped(); }, "the submenu to open");
  if (!watch.get()) {
    ADD_FAILURE() << "the submenu of " << caption << " went away while it was opening";
    return nullptr;
  }
  return opened ? submenu : nullptr;
}

// Opens the menu of a tool-bar button, then a folder's submenu.
inline Gtk::Menu& PointAtFolder(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& caption) {
  OpenToolBarMenu(button, menu);
  Gtk::Menu* submenu = PointAt(menu, caption);
  if (!submenu) throw std::runtime_error("no folder " + caption);
  return *submenu;
}

// Clicks an item of an open menu.
inline void ClickItem(Gtk::MenuItem& item) { Click(CentreOf(item)); }

// Closes the open menus with Escape, one level a press, as a person does.
inline bool CloseMenus(Gtk::Menu& root) {
  for (int level = 0; level < 8 && root.get_mapped(); ++level) PressKey(GDK_KEY_Escape);
  return RunUntil([&] { return !root.get_mapped(); }, "the menu to close");
}

}  // namespace velnor::testing
