#pragma once
// The history menu: fills one menu of the main window with the History
// folder as the folder lists it (periods, then sites, then visited pages);
// every folder is a submenu, filled and sorted when it first opens. Choosing
// a visit raises OnURLSelected with its address and then builds the menu
// again; the menu is also built again whenever it opens after the history
// changed (a visit, a deletion, an expiry), so it always shows what is kept.
#include <gtkmm/menu.h>
#include <sigc++/connection.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "shell/shell_menu_items.h"

namespace velnor {

class THistoryMenu {
 public:
  // Builds nothing.
  THistoryMenu();
  ~THistoryMenu();
  THistoryMenu(const THistoryMenu&) = delete;
  THistoryMenu& operator=(const THistoryMenu&) = delete;

  // Raised with the chosen visit's address (its hint).
  TOnUrlSelectedEvent OnURLSelected;
  // The menu the history goes into, assigned before BuildMenu. It must
  // outlive this menu, which takes its items out of it when destroyed.
  Gtk::Menu* HistoryRootItem = nullptr;

  // Finds the History folder and lists its top level; failures are dropped,
  // keeping what was built.
  void BuildMenu();
  // Lists the top level again; submenus fill anew when opened.
  void RebuildMenu();
  // Lists it again when the history changed since it was last listed, or a
  // rebuild after a choice is still due (the root menu calls this as it opens).
  void RebuildIfChanged();

  // What the items do: a folder's submenu is about to open, or a visit was
  // chosen.
  void ItemClick(TShellMenuItem& sender);

  const std::vector<TShellMenuEntry>& Entries() const { return HistoryEntries.Records(); }
  // A chosen visit's rebuild waits for the choice to be over.
  bool RebuildPending() const { return pending_rebuild_.connected(); }

  const LifetimeToken& Lifetime() const { return lifetime_; }

 private:
  void FillTopLevel();
  void FillFolder(Gtk::MenuShell& parent, int index);
  void FreeItemRecords();
  Gtk::Menu& Root() const;
  IShellFolder& Desktop() const;

  RefPtr<IShellFolder> HistoryDesktop;
  PidlPtr HistoryPidl;
  TShellMenuEntries HistoryEntries;
  sigc::connection pending_rebuild_;
  sigc::connection opening_;
  std::uint64_t listed_changes_ = 0;  // the history's change count when listed
  LifetimeToken lifetime_;
};

}  // namespace velnor
