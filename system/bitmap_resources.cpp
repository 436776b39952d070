#include "system/bitmap_resources.h"

#include <gdkmm/pixbufloader.h>
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/base/gobject_ref.h"
#include "platform/base/guard.h"

// Accessor of the bundle that glib-compile-resources generates. Naming it here
// also pulls the bundle's object out of the static library into the program.
extern "C" GResource* velnor_get_resource(void);

namespace velnor {
namespace {

struct StrvDeleter {
  void operator()(char** v) const noexcept { g_strfreev(v); }
};
struct BytesDeleter {
  void operator()(GBytes* b) const noexcept { g_bytes_unref(b); }
};
using Strv = std::unique_ptr<char*, StrvDeleter>;
using Bytes = std::unique_ptr<GBytes, BytesDeleter>;

std::string Folder(std::string_view name) { return std::string(kResourcePrefix) + "/" + std::string(name); }

GResource* Bundle() {
  static GResource* const bundle = [] {
    GResource* resource = velnor_get_resource();
    // Where the compiler supports constructors the bundle registered itself at
    // start; otherwise it is registered here, once.
    Strv registered(g_resources_enumerate_children((std::string(kResourcePrefix) + "/").c_str(),
                                                   G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (resource && !registered) g_resources_register(resource);
    return resource;
  }();
  if (!bundle) throw std::runtime_error("the resource bundle is missing");
  return bundle;
}

// The entry of `folder` (a path ending in "/") whose name matches `name`
// without regard to case; sub-folders are listed with a trailing "/".
std::optional<std::string> FindEntry(const std::string& folder, std::string_view name, bool wantFolder) {
  GErrorOut error;
  Strv children(g_resource_enumerate_children(Bundle(), folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
  if (!children) return std::nullopt;
  const std::string wanted = std::string(name) + (wantFolder ? "/" : "");
  for (char** child = children.get(); *child; ++child) {
    if (g_ascii_strcasecmp(*child, wanted.c_str()) == 0) return folder + *child;
  }
  return std::nullopt;
}

Glib::RefPtr<Gdk::Pixbuf> LoadAs(const Glib::ustring& format, GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
  auto loader = Gdk::PixbufLoader::create(format);
  try {
    loader->write(data, size);
    loader->close();
  } catch (...) {
    // A loader must be closed even after it refused the data.
    DiscardFailures([&loader] { loader->close(); });
    throw;
  }
  auto pixbuf = loader->get_pixbuf();
  if (!pixbuf) throw std::runtime_error("no picture in the resource");
  return pixbuf;
}

}  // namespace

void RegisterResources() noexcept {
  DiscardFailures([] { Bundle(); });
}

void LoadBitmapResource(Glib::RefPtr<Gdk::Pixbuf>& bitmap, std::string_view name, std::string_view type) noexcept {
  DiscardFailures([&] {
    const auto folder = FindEntry(Folder(""), type, true);
    if (!folder) return;
    const auto path = FindEntry(*folder, name, false);
    if (!path) return;
    GErrorOut error;
    Bytes bytes(g_resource_lookup_data(Bundle(), path->c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    if (!bytes) return;
    // Only a complete bitmap file will do, starting with its "BM" header.
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return;
    bitmap = LoadAs("bmp", bytes.get());
  });
}

Glib::RefPtr<Gdk::Pixbuf> LoadGlyph(std::string_view name) noexcept {
  Glib::RefPtr<Gdk::Pixbuf> glyph;
  DiscardFailures([&] {
    const std::string path = Folder("png/") + std::string(name) + ".png";
    GErrorOut error;
    Bytes bytes(g_resource_lookup_data(Bundle(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    if (bytes) glyph = LoadAs("png", bytes.get());
  });
  return glyph;
}

}  // namespace velnor
