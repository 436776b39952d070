// The pictures compiled into the program, read back the way the windows read them.
#include "system/bitmap_resources.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velnor {
namespace {

// One expected bitmap: the spelling used to ask for it, and what the loaded picture must look
// like.
struct Named {
  const char* asked;  // as a caller may spell it
  const char* type;
  int width, height;
  bool coloured;  // false: the greyed "not available" look
};

// The spellings mix upper and lower case on purpose, in the type as well as the name. The names
// ending in 2 are the greyed ones.
const std::vector<Named> kBitmaps = {
    {"back", "bmp", 26, 25, true},      {"BACK2", "BMP", 25, 25, false},   {"Forward", "Bmp", 25, 25, true},
    {"forward2", "bmp", 25, 25, false}, {"BtnClose", "bmp", 56, 25, true},
};

// The largest spread between the colour channels of any pixel: 0 for greys.
int MaxSaturation(const Glib::RefPtr<Gdk::Pixbuf>& p) {
  // Takes the highest minus the lowest channel of each pixel and keeps the largest result. The
  // ground colour 245, 250, 254 alone gives 9.
  int most = 0;
  const guint8* pixels = p->get_pixels();
  for (int y = 0; y < p->get_height(); ++y)
    for (int x = 0; x < p->get_width(); ++x) {
      // Rows may be padded, so a row starts at a multiple of the rowstride, not of width times
      // channels: 25 pixels of 3 bytes are 75 bytes, often stored as 76.
      const guint8* px = pixels + y * p->get_rowstride() + x * p->get_n_channels();
      most = std::max(most, std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}));
    }
  return most;
}

// Reads a little-endian number from its last byte down, so the bytes 36 00 00 00 (hex) give 54.
// More than 4 bytes would not fit the result.
std::uint32_t Le(const guint8* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

TEST(BitmapResources, NamedBitmapsLoadInAnyCaseWithTheirSizes) {
  for (const auto& b : kBitmaps) {
    SCOPED_TRACE(b.asked);
    Glib::RefPtr<Gdk::Pixbuf> bitmap;
    // The reference starts empty, so finding it set afterwards shows that this call loaded the
    // picture.
    LoadBitmapResource(bitmap, b.asked, b.type);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->get_width(), b.width);
    EXPECT_EQ(bitmap->get_height(), b.height);
    EXPECT_FALSE(bitmap->get_has_alpha());
    // The corner shows the window colour the glyphs are drawn on.
    const guint8* corner = bitmap->get_pixels();
    // This also fixes the channel order: with red and blue swapped, the corner would read 254,
    // 250, 245.
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{245, 250, 254}));
    // The ground's own spread of 9 rules out a test for 0. The limits 24 and 80 leave a wide gap
    // between the two looks.
    if (b.coloured)
      EXPECT_GT(MaxSaturation(bitmap), 80);
    else
      EXPECT_LT(MaxSaturation(bitmap), 24);  // greys only, besides the faint window tint
  }
}

TEST(BitmapResources, StoredAsComplete24BitBitmapFiles) {
  // The lookup below goes straight to GIO, which finds only registered resources.
  RegisterResources();
  for (const char* name : {"BACK", "BACK2", "FORWARD", "FORWARD2", "BTNCLOSE"}) {
    SCOPED_TRACE(name);
    // Resource paths are case-sensitive, so these capitals are the stored spelling that other
    // spellings have to be brought to.
    const std::string path = std::string(kResourcePrefix) + "/bmp/" + name;
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(bytes, nullptr);
    gsize size = 0;
    const auto* d = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
    // 54 is the 14-byte file header plus the 40-byte info header. It is checked before the reads
    // below, which go as far as byte 33.
    ASSERT_GE(size, 54u);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(Le(d + 2, 4), size);                                      // file size
    EXPECT_EQ(Le(d + 10, 4), 54u);                                      // pixels right after the two headers
    EXPECT_EQ(Le(d + 14, 4), 40u);                                      // BITMAPINFOHEADER
    EXPECT_EQ(Le(d + 28, 2), 24u);                                      // bits per pixel
    EXPECT_EQ(Le(d + 30, 4), 0u);                                       // uncompressed
    const std::uint32_t width = Le(d + 18, 4), height = Le(d + 22, 4);  // positive height: bottom-up
    // Each row is filled up to a multiple of 4 bytes. A 26 by 25 picture has 78 bytes a row,
    // stored as 80, so the file has 54 + 80 * 25 = 2054 bytes.
    EXPECT_EQ(size, 54u + ((width * 3 + 3) & ~3u) * height);
    // The lookup handed over a reference, and `d` points into its data, so it is released after
    // the last read.
    g_bytes_unref(bytes);
  }
}

TEST(BitmapResources, FailedLoadLeavesTheBitmapAsItWas) {
  // A 3 by 3 picture matches no size in kBitmaps, and it serves as the mark of an untouched
  // reference.
  const auto before = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 3, 3);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"NOSUCH", "bmp"}, {"BACK", "png"},          {"BACK", ""},
      {"", "bmp"},       {"tab-close.png", "png"},  // a PNG is not a bitmap file
  };
  for (const auto& [name, type] : cases) {
    // Each case starts from the same picture again, whatever the case before did.
    auto bitmap = before;
    LoadBitmapResource(bitmap, name, type);
    // Compares the references, not the pixels, so clearing the bitmap or putting an equal copy in
    // its place would fail too.
    EXPECT_EQ(bitmap, before) << name << " of type " << type;
  }
}

TEST(BitmapResources, GlyphsLoadByNameWithAlpha) {
  struct Glyph {
    std::string_view name;
    int width, height;
  };
  // The frame pieces have to meet: the top ones are all 12 high, the bottom ones 11, the left ones
  // 10 wide and the right ones 14. The edges are 1 pixel along their length.
  const std::vector<Glyph> cases = {
      {glyphs::kTabClose, 16, 16},        {glyphs::kStop, 16, 16},
      {glyphs::kRefresh, 18, 18},         {glyphs::kHome, 20, 20},
      {glyphs::kHighlightSearch, 16, 16}, {glyphs::kGo, 18, 18},
      {glyphs::kAppIcon16, 16, 16},       {glyphs::kAppIcon32, 32, 32},
      {glyphs::kAppIcon48, 48, 48},       {glyphs::kAppIcon128, 128, 128},
      {glyphs::kFrameLeftTop, 10, 12},    {glyphs::kFrameTop, 1, 12},
      {glyphs::kFrameTopRight, 14, 12},   {glyphs::kFrameLeft, 10, 1},
      {glyphs::kFrameRight, 14, 1},       {glyphs::kFrameLeftBottom, 10, 11},
      {glyphs::kFrameBottom, 1, 11},      {glyphs::kFrameBottomRight, 14, 11},
  };
  for (const auto& g : cases) {
    SCOPED_TRACE(std::string(g.name));
    const auto glyph = LoadGlyph(g.name);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->get_width(), g.width);
    EXPECT_EQ(glyph->get_height(), g.height);
    EXPECT_TRUE(glyph->get_has_alpha());
  }
  // Button glyphs stand on a transparent ground.
  const auto close = LoadGlyph(glyphs::kTabClose);
  ASSERT_TRUE(close);
  // Byte 3 is the alpha of the top left pixel, after red, green and blue.
  EXPECT_EQ(close->get_pixels()[3], 0);
  EXPECT_FALSE(LoadGlyph("no-such-glyph"));
}

}  // namespace
}  // namespace velnor
