/*
 * Fetches icons from the engine and keeps some as PNG files. IconFor() starts a database lookup
 * and returns at once; IconAnswered() later turns the surface into a pixbuf through FromSurface()
 * and hands it on if the asker still lives. SaveIconFile() and LoadIconFile() do not touch the
 * database, but share a folder and a naming rule, 64 hex digits and ".png", that must change in
 * both together.
 */
#include "webbrowser/site_icons.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <memory>
#include <system_error>
#include <utility>

#include "platform/base/gobject_ref.h"
#include "platform/profile/paths.h"
#include "webbrowser/web_context.h"

namespace velnor::site_icons {
namespace {

struct IconQuestion {
  std::weak_ptr<char> asker;
  IconReady ready;
};

void IconAnswered(GObject* database, GAsyncResult* result, gpointer data) {
  // Takes back the question IconFor() released, so it is freed on every way out.
  std::unique_ptr<IconQuestion> question(static_cast<IconQuestion*>(data));
  GErrorOut unknown;  // no icon known: the asker gets null
  cairo_surface_t* surface =
      webkit_favicon_database_get_favicon_finish(WEBKIT_FAVICON_DATABASE(database), result, unknown.out());
  Glib::RefPtr<Gdk::Pixbuf> icon = FromSurface(surface);
  // The pixbuf holds its own copy of the pixels, so the surface can go before the icon is used.
  if (surface) cairo_surface_destroy(surface);
  if (!question->asker.expired() && question->ready) question->ready(icon);
}

bool IsHexName(const std::string& stem) {
  if (stem.size() != 64) return false;
  for (char c : stem)
    if (!g_ascii_isxdigit(c)) return false;
  return true;
}

}  // namespace

std::filesystem::path DatabaseDir() { return paths::CacheDir() / "icondatabase"; }

Glib::RefPtr<Gdk::Pixbuf> FromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
  int width = 0;
  int height = 0;
  // Only an image surface tells its size here; for other kinds both stay 0 and the result is null.
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
  }
  if (width <= 0 || height <= 0) return {};
  GdkPixbuf* whole = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  if (!whole) return {};
  auto pixbuf = Glib::wrap(whole);
  if (width == kIconSize && height == kIconSize) return pixbuf;
  // Both sides are set without keeping proportions: 32 by 16 becomes 16 by 16.
  return pixbuf->scale_simple(kIconSize, kIconSize, Gdk::INTERP_BILINEAR);
}

void IconFor(const std::string& address, const LifetimeToken& asker, IconReady ready) {
  WebKitFaviconDatabase* database = webkit_web_context_get_favicon_database(SharedWebContext());
  // On this return `ready` is not called at all, not even with null.
  if (!database || address.empty()) return;
  auto question = std::make_unique<IconQuestion>(IconQuestion{asker.Watch(), std::move(ready)});
  webkit_favicon_database_get_favicon(database, address.c_str(), nullptr, IconAnswered, question.release());
}

std::filesystem::path IconFilesDir() { return paths::DataDir() / "icons"; }

std::filesystem::path SaveIconFile(const Glib::RefPtr<Gdk::Pixbuf>& icon, const std::string& address) {
  if (!icon || address.empty()) return {};
  const std::filesystem::path dir = IconFilesDir();
  if (!paths::EnsureDir(dir)) return {};
  GCharPtr hash(g_compute_checksum_for_string(G_CHECKSUM_SHA256, address.c_str(), -1));
  std::filesystem::path path = dir / (std::string(hash.get()) + ".png");
  // The unfinished file lies in the same folder, so the rename stays on one file system and
  // replaces the old icon in one step.
  const std::filesystem::path temp = dir / ("." + std::string(hash.get()) + ".png.part");
  GErrorOut error;
  if (!gdk_pixbuf_save(icon->gobj(), temp.c_str(), "png", error.out(), nullptr)) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return {};
  }
  std::error_code failed;
  std::filesystem::rename(temp, path, failed);
  if (failed) {
    std::filesystem::remove(temp, failed);
    return {};
  }
  return path;
}

Glib::RefPtr<Gdk::Pixbuf> LoadIconFile(const std::filesystem::path& path) {
  // The folder is compared as written, so a path that reaches it through ".." is refused too.
  if (path.parent_path() != IconFilesDir() || path.extension() != ".png" || !IsHexName(path.stem().string())) return {};
  GErrorOut error;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file_at_size(path.c_str(), kIconSize, kIconSize, error.out());
  return icon ? Glib::wrap(icon) : Glib::RefPtr<Gdk::Pixbuf>();
}

}  // namespace velnor::site_icons
