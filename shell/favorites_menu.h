#pragma once
// The favorites menu: fills one menu of the main window with two commands
// (add the current page, organize) and the user's Favorites folder, sorted,
// each sub-folder a submenu filled when it first opens. Choosing an entry
// resolves it (an internet shortcut to its address, anything else as a link
// to its target) and raises OnURLSelected, or else loads it in Webbrowser.
#include <gtkmm/menu.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "shell/shell_menu_items.h"

namespace velnor {

class BrowserControl;
namespace platform {
class AddFavoriteDialog;
class OrganizeFavoritesDialog;
}  // namespace platform

// The captions of the command items.
struct TLocalization {
  std::string AddFavorites;
  std::string OrganizeFavorites;
};

enum class TFavOptions : std::uint8_t { AddFavorites = 0, OrganizeFavorites = 1 };

// A set of TFavOptions in one byte: bit n for ordinal n.
class TOptions {
 public:
  constexpr TOptions() = default;
  constexpr TOptions(std::initializer_list<TFavOptions> options) {
    for (TFavOptions option : options) Include(option);
  }
  constexpr bool Contains(TFavOptions option) const { return (bits_ >> static_cast<unsigned>(option)) & 1u; }
  constexpr void Include(TFavOptions option) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(option)); }
  constexpr void Exclude(TFavOptions option) { bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(option)); }
  constexpr std::uint8_t Bits() const { return bits_; }
  bool operator==(const TOptions&) const = default;

 private:
  static constexpr unsigned Bit(TFavOptions option) { return 1u << static_cast<unsigned>(option); }
  std::uint8_t bits_ = 0;
};

// The title the add command offers: the main window writes every new page
// title of any browser here.
extern std::string CurrentPageTitle;
// Type names of channel shortcuts (never listed) and of internet shortcuts
// (resolved to their address), read from the classes root by the menu.
extern std::string ChannelTypeName;
extern std::string InternetShortcutTypeName;

class TFavoritesMenu {
 public:
  // Takes the command captions from the caption table, finds the Favorites
  // folder and the type names. Builds nothing. `owner` is the window the
  // dialogs and the message box belong to (may be null).
  explicit TFavoritesMenu(Gtk::Window* owner);
  ~TFavoritesMenu();
  TFavoritesMenu(const TFavoritesMenu&) = delete;
  TFavoritesMenu& operator=(const TFavoritesMenu&) = delete;

  // --- properties ---
  // The browser whose page the add command adds, and where entries load
  // when OnURLSelected is not set. Never dangles: it reads null once the
  // browser is gone.
  WeakRef<BrowserControl> Webbrowser;
  TLocalization Localization;
  TOptions Options;
  // Captions longer than this many bytes (counted as GB18030: two for a
  // Chinese character) are cut and end in "...".
  int MaxWidth = 0;
  TOnUrlSelectedEvent OnURLSelected;
  // The menu the favorites go into, assigned before BuildMenu. It must
  // outlive this menu, which takes its items out of it when destroyed.
  Gtk::Menu* FavoritesRootItem = nullptr;

  // Builds the menu once; failures are dropped, keeping what was built.
  void BuildMenu();
  // Builds it again from the folder as it is now.
  void RebuildMenu();

  // What the items do.
  void ItemClick(TShellMenuItem& sender);
  void AddFavoritesClick();
  void OrganizeFavoritesClick();

  const std::vector<TShellMenuEntry>& Entries() const { return FEntries.Records(); }
  // The message box of the add command, the dialogs: null until first shown.
  Gtk::MessageDialog* MessageBox() const { return message_box_.get(); }
  platform::AddFavoriteDialog* AddDialog() const { return add_dialog_.get(); }
  platform::OrganizeFavoritesDialog* OrganizeDialog() const { return organize_dialog_.get(); }

  const LifetimeToken& Lifetime() const { return lifetime_; }

 private:
  void AddCommandItems();
  void FillFolder(Gtk::MenuShell& parent, LPCITEMIDLIST folder_pidl);
  // Gives the item of a shortcut its site's icon: the one the engine knows,
  // else the icon file the shortcut names.
  static void ShowSiteIcon(TShellMenuItem& item, const TShellMenuEntry& entry);
  void FreeItemRecords();
  void ShowMessage(const std::string& text);
  Gtk::Menu& Root() const;
  IShellFolder& Desktop() const;
  std::filesystem::path FavoritesPath() const;

  Gtk::Window* owner_;
  TShellMenuEntries FEntries;
  PidlPtr FFavoritesPidl;
  RefPtr<IShellFolder> FDesktop;
  std::unique_ptr<Gtk::MessageDialog> message_box_;
  std::unique_ptr<platform::AddFavoriteDialog> add_dialog_;
  std::unique_ptr<platform::OrganizeFavoritesDialog> organize_dialog_;
  LifetimeToken lifetime_;
};

}  // namespace velnor
