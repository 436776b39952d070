#pragma once
// Looking at and driving the favorites and history menus as the toolkit
// shows them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/separatormenuitem.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/shell_menu_items.h"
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

// Lets the display's answers to what the window asked so far arrive and be
// handled. A menu closed just before gives up its grabs then: the word that
// they ended would otherwise come once the menu is open again, and close it.
// A click to open it again always comes after that word.
inline void HandleWhatTheDisplaySaid() {
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(false);
}

// Opens the menu of a tool-bar button as a click on it does.
inline bool OpenToolBarMenu(Gtk::MenuButton& button, Gtk::Menu& menu) {
  HandleWhatTheDisplaySaid();
  button.set_active(true);
  return RunUntil([&] { return menu.get_mapped(); }, "the menu to open");
}

// Points at the folder captioned `caption` in an open menu, as a user does;
// its submenu once open, or null when the menu has no such folder or the
// submenu went away before it opened (a failure). The folder is looked for
// only now: opening a menu may list it anew.
inline Gtk::Menu* PointAt(Gtk::Menu& menu, const std::string& caption) {
  TShellMenuItem* folder = FindEntry(menu, caption);
  if (!folder || !folder->get_submenu()) return nullptr;
  gtk_menu_shell_select_item(GTK_MENU_SHELL(menu.gobj()), GTK_WIDGET(folder->gobj()));
  Gtk::Menu* submenu = folder->get_submenu();
  // Cleared if the submenu goes while the loop runs.
  GObject* watched = G_OBJECT(submenu->gobj());
  g_object_add_weak_pointer(watched, reinterpret_cast<gpointer*>(&watched));
  const bool opened = RunUntil([&] { return !watched || submenu->get_mapped(); }, "the submenu to open");
  if (!watched) {
    ADD_FAILURE() << "the submenu of " << caption << " went away while it was opening";
    return nullptr;
  }
  g_object_remove_weak_pointer(watched, reinterpret_cast<gpointer*>(&watched));
  return opened ? submenu : nullptr;
}

// Opens the menu of a tool-bar button, then a folder's submenu.
inline Gtk::Menu& PointAtFolder(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& caption) {
  OpenToolBarMenu(button, menu);
  Gtk::Menu* submenu = PointAt(menu, caption);
  if (!submenu) throw std::runtime_error("no folder " + caption);
  return *submenu;
}

}  // namespace velnor::testing
