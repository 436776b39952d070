#pragma once
// The pictures compiled into the program (a GResource under /org/velnor/browser,
// drawn at build time by resources/glyphgen.cpp).
//
// Named bitmaps, type folder "bmp": complete 24-bit Windows bitmap files on the
// window colour, loaded with LoadBitmapResource(bitmap, NAME, "bmp"):
//   BACK      26 x 25   back button, going back possible (blue)
//   BACK2     25 x 25   back button, not possible (grey)
//   FORWARD   25 x 25   forward button, going forward possible (blue)
//   FORWARD2  25 x 25   forward button, not possible (grey)
//   BTNCLOSE  56 x 25   the About box's close button
//
// Glyphs, PNG with alpha under png/NAME.png, loaded with LoadGlyph(NAME); the
// names are the constants in `glyphs` below.
#include <gdkmm/pixbuf.h>
#include <glibmm/refptr.h>

#include <string_view>

namespace velnor {

inline constexpr std::string_view kResourcePrefix = "/org/velnor/browser";

namespace glyphs {
inline constexpr std::string_view kTabClose = "tab-close";                // 16 x 16, the tab's close button
inline constexpr std::string_view kStop = "stop";                         // 16 x 16, stop loading
inline constexpr std::string_view kRefresh = "refresh";                   // 18 x 18, reload
inline constexpr std::string_view kHome = "home";                         // 20 x 20, home page
inline constexpr std::string_view kHighlightSearch = "highlight-search";  // 16 x 16, mark the text in the page
inline constexpr std::string_view kGo = "go";                             // 18 x 18, go to the typed address
// The application icon, one picture per size.
inline constexpr std::string_view kAppIcon16 = "velnor-16";
inline constexpr std::string_view kAppIcon32 = "velnor-32";
inline constexpr std::string_view kAppIcon48 = "velnor-48";
inline constexpr std::string_view kAppIcon128 = "velnor-128";
// The About box's frame: corners and one-pixel slices to stretch along the
// edges. Bands: left 10, right 14, top 12 and bottom 11 pixels.
inline constexpr std::string_view kFrameLeftTop = "frame-left-top";          // 10 x 12
inline constexpr std::string_view kFrameTop = "frame-top";                   //  1 x 12
inline constexpr std::string_view kFrameTopRight = "frame-top-right";        // 14 x 12
inline constexpr std::string_view kFrameLeft = "frame-left";                 // 10 x 1
inline constexpr std::string_view kFrameRight = "frame-right";               // 14 x 1
inline constexpr std::string_view kFrameLeftBottom = "frame-left-bottom";    // 10 x 11
inline constexpr std::string_view kFrameBottom = "frame-bottom";             //  1 x 11
inline constexpr std::string_view kFrameBottomRight = "frame-bottom-right";  // 14 x 11
}  // namespace glyphs

// The loaders hand back gdkmm pictures, so the toolkit's C++ side must be set
// up first (Application::Initialize does it).

// Makes the bundle known to GIO (resource:// lookups, Gdk::Pixbuf::create_from_resource).
// The loaders below call it; safe to call any number of times.
void RegisterResources() noexcept;

// Replaces `bitmap` with the named bitmap resource of the given type; name and
// type match without regard to case. The resource must be a complete bitmap
// file. On any failure `bitmap` is left as it was.
void LoadBitmapResource(Glib::RefPtr<Gdk::Pixbuf>& bitmap, std::string_view name, std::string_view type) noexcept;

// The named glyph (see `glyphs`), or an empty pointer when it cannot be loaded.
Glib::RefPtr<Gdk::Pixbuf> LoadGlyph(std::string_view name) noexcept;

}  // namespace velnor
