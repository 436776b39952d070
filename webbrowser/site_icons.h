#pragma once
// Site icons: the engine's icon database in the profile, the one way the rest
// of the browser asks for the icon known for an address, and the icon files a
// favorite keeps beside its shortcut.
#include <cairo.h>
#include <gdkmm/pixbuf.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/lifetime.h"

namespace velnor::site_icons {

// The size icons are shown at: tabs, menus, suggestions.
inline constexpr int kIconSize = 16;

// Where the engine keeps its icon database (set on the shared context as it
// is made, so icons stay known across restarts).
std::filesystem::path DatabaseDir();

// The engine's picture of an icon as a kIconSize square; null for none.
Glib::RefPtr<Gdk::Pixbuf> FromSurface(cairo_surface_t* surface);

// The icon the engine knows for the page at `address`, from its database,
// later. `ready` gets it (null when none is known) only while `asker` lives.
using IconReady = std::function<void(const Glib::RefPtr<Gdk::Pixbuf>& icon)>;
void IconFor(const std::string& address, const LifetimeToken& asker, IconReady ready);

// The folder of the icons favorites keep (in the profile's data).
std::filesystem::path IconFilesDir();
// Writes `icon` as a PNG named from a hash of `address` (never from page
// text) into IconFilesDir(), replacing an older one whole; the file's path,
// or empty when it cannot be written.
std::filesystem::path SaveIconFile(const Glib::RefPtr<Gdk::Pixbuf>& icon, const std::string& address);
// The icon of a file SaveIconFile wrote; null for any other path (a
// shortcut's IconFile comes from anywhere) or a file that cannot be read.
Glib::RefPtr<Gdk::Pixbuf> LoadIconFile(const std::filesystem::path& path);

}  // namespace velnor::site_icons
