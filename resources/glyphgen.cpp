// Draws the program's bitmaps and glyphs with cairo and writes them, with the
// GResource list that names them, into the folder given as the only argument.
//
// Output, below that folder:
//   bmp/BACK.bmp ... bmp/BTNCLOSE.bmp   24-bit Windows bitmaps on the window colour,
//                                       bundled as bmp/BACK etc. (no extension)
//   png/NAME.png                        glyphs and icons with alpha
//   velnor.gresource.xml                the list glib-compile-resources reads
//
// All pictures share one look: rounded shapes filled with a top-to-bottom
// gradient, a darker one-pixel rim, white symbols; "not available" variants
// use the same shapes in greys.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const noexcept { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(std::uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

// The main window's colour; bitmaps without alpha sit on it.
constexpr Rgb kWindow = Hex(0xF5FAFE);

// One family of colours per kind of glyph: gradient top, gradient bottom, rim.
struct Tone {
  Rgb top, bottom, rim;
};
constexpr Tone kBlue{Hex(0x72B9F4), Hex(0x1F6CC6), Hex(0x16559E)};
constexpr Tone kGrey{Hex(0xDCE0E5), Hex(0xA9B0B8), Hex(0x949BA4)};
constexpr Tone kGreen{Hex(0x6FD27B), Hex(0x22903A), Hex(0x1B722E)};
constexpr Tone kRed{Hex(0xF5726A), Hex(0xC62828), Hex(0x9E1F1F)};
constexpr Tone kButton{Hex(0xFFFFFF), Hex(0xDCE6F1), Hex(0x7F9DB9)};

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  Pattern p(cairo_pattern_create_linear(0, y0, 0, y1));
  cairo_pattern_add_color_stop_rgb(p.get(), 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p.get(), 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p.get());
  cairo_fill_preserve(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A shaded disc with its rim and a soft highlight on the upper half.
void Disc(cairo_t* cr, double cx, double cy, double radius, const Tone& tone) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  FillVertical(cr, cy - radius, cy + radius, tone.top, tone.bottom);
  SetColor(cr, tone.rim);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  cairo_save(cr);
  cairo_translate(cr, cx, cy - radius * 0.42);
  cairo_scale(cr, radius * 0.72, radius * 0.42);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.30);
  cairo_fill(cr);
}

// A bold arrow centred on (cx, cy), pointing right (direction 1) or left (-1).
void Arrow(cairo_t* cr, double cx, double cy, double size, int direction, Rgb color) {
  const double half = size / 2;
  const double head = size * 0.52;   // length of the head
  const double shaft = size * 0.20;  // half thickness of the shaft
  const double wing = size * 0.46;   // half height of the head
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, direction, 1);
  cairo_new_path(cr);
  cairo_move_to(cr, -half, -shaft);
  cairo_line_to(cr, half - head, -shaft);
  cairo_line_to(cr, half - head, -wing);
  cairo_line_to(cr, half, 0);
  cairo_line_to(cr, half - head, wing);
  cairo_line_to(cr, half - head, shaft);
  cairo_line_to(cr, -half, shaft);
  cairo_close_path(cr);
  cairo_restore(cr);
  SetColor(cr, color);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_fill(cr);
}

void Cross(cairo_t* cr, double cx, double cy, double half, double width, Rgb color) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - half, cy - half);
  cairo_line_to(cr, cx + half, cy + half);
  cairo_move_to(cr, cx + half, cy - half);
  cairo_line_to(cr, cx - half, cy + half);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  SetColor(cr, color);
  cairo_stroke(cr);
}

// ---- the pictures ---------------------------------------------------------

using Painter = std::function<void(cairo_t*, int width, int height)>;

// Back and forward: a round button with a white arrow, blue while the move is
// possible and grey while it is not.
Painter NavigationDisc(int direction, const Tone& tone) {
  return [direction, &tone](cairo_t* cr, int w, int h) {
    const double cx = w / 2.0, cy = h / 2.0;
    const double radius = std::min(w, h) / 2.0 - 1.0;
    Disc(cr, cx, cy, radius, tone);
    Arrow(cr, cx, cy + 0.5, radius * 1.25, direction, Hex(0xFFFFFF));
  };
}

// The About box's close button: a light rounded button with a red cross and 关闭.
void PaintCloseButton(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 0.5, 0.5, w - 1.0, h - 1.0, 4);
  FillVertical(cr, 0, h, kButton.top, kButton.bottom);
  SetColor(cr, kButton.rim);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  cairo_select_font_face(cr, "AR PL UMing CN", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  const char* text = "关闭";
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  const double crossSize = 8, gap = 4;
  const double total = crossSize + gap + ext.x_advance;
  const double left = std::round((w - total) / 2);
  Cross(cr, left + crossSize / 2, h / 2.0, crossSize / 2 - 0.5, 2.0, kRed.bottom);
  // Centre the ink of the two characters on the button's middle line.
  const double baseline = std::round(h / 2.0 - (ext.y_bearing + ext.height / 2));
  cairo_move_to(cr, left + crossSize + gap, baseline);
  SetColor(cr, Hex(0x1F3A5F));
  cairo_show_text(cr, text);
  // Draw the strokes twice, a hair apart, so the thin Ming face reads at this size.
  cairo_move_to(cr, left + crossSize + gap + 0.4, baseline);
  cairo_show_text(cr, text);
}

// The tab's close glyph: a small rounded button with a dark cross.
void PaintTabClose(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 1.5, 1.5, w - 3.0, h - 3.0, 3);
  FillVertical(cr, 1, h - 1, Hex(0xFDFEFF), Hex(0xE1E8F0));
  SetColor(cr, Hex(0x9AA8B8));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  Cross(cr, w / 2.0, h / 2.0, 3.0, 1.8, Hex(0x4A5562));
}

// Stop: a red octagon with a white cross.
void PaintStop(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 0.8;
  cairo_new_path(cr);
  for (int i = 0; i < 8; ++i) {
    const double a = kPi / 8 + i * kPi / 4;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  FillVertical(cr, cy - r, cy + r, kRed.top, kRed.bottom);
  SetColor(cr, kRed.rim);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  Cross(cr, cx, cy, r * 0.36, 2.2, Hex(0xFFFFFF));
}

// Refresh: a green circular arrow, open at the top right, head pointing clockwise.
void PaintRefresh(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3.2;
  const double start = -kPi / 2 + 0.45, end = start + 2 * kPi - 1.25;
  auto stroke = [&](Rgb color, double width) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, start, end);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    SetColor(cr, color);
    cairo_stroke(cr);
  };
  stroke(kGreen.rim, 3.6);
  stroke(kGreen.top, 2.0);
  // Head at the end of the arc, along its tangent.
  const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
  const double tx = -std::sin(end), ty = std::cos(end);  // clockwise tangent
  const double nx = std::cos(end), ny = std::sin(end);   // outward normal
  const double len = 4.6, wing = 3.6;
  cairo_new_path(cr);
  cairo_move_to(cr, ex + tx * len, ey + ty * len);
  cairo_line_to(cr, ex + nx * wing, ey + ny * wing);
  cairo_line_to(cr, ex - nx * wing, ey - ny * wing);
  cairo_close_path(cr);
  SetColor(cr, kGreen.bottom);
  cairo_fill_preserve(cr);
  SetColor(cr, kGreen.rim);
  cairo_set_line_width(cr, 0.8);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Home: a house with an orange roof, a light wall and a blue door.
void PaintHome(cairo_t* cr, int w, int h) {
  const double s = std::min(w, h) / 20.0;
  cairo_save(cr);
  cairo_translate(cr, (w - 20 * s) / 2, (h - 20 * s) / 2);
  cairo_scale(cr, s, s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Chimney, wall, roof, door: back to front.
  cairo_rectangle(cr, 13.5, 3.0, 2.6, 5.0);
  SetColor(cr, Hex(0xA5552A));
  cairo_fill(cr);
  cairo_rectangle(cr, 4.5, 9.0, 11.0, 9.5);
  FillVertical(cr, 9, 18.5, Hex(0xFFFBF0), Hex(0xF0E2C4));
  SetColor(cr, Hex(0x8A6A40));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 1.2, 10.5);
  cairo_line_to(cr, 10.0, 1.8);
  cairo_line_to(cr, 18.8, 10.5);
  cairo_line_to(cr, 16.6, 10.5);
  cairo_line_to(cr, 10.0, 4.3);
  cairo_line_to(cr, 3.4, 10.5);
  cairo_close_path(cr);
  FillVertical(cr, 1.8, 10.5, Hex(0xF59A4A), Hex(0xD2601E));
  SetColor(cr, Hex(0x9C4515));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_rectangle(cr, 8.2, 12.0, 3.6, 6.5);
  FillVertical(cr, 12, 18.5, kBlue.top, kBlue.bottom);
  SetColor(cr, kBlue.rim);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Highlight search: a magnifier whose glass carries a yellow marker stroke.
void PaintHighlightSearch(cairo_t* cr, int w, int h) {
  const double s = std::min(w, h) / 16.0;
  cairo_save(cr);
  cairo_scale(cr, s, s);
  const double cx = 6.6, cy = 6.6, r = 4.6;
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  SetColor(cr, Hex(0xEAF4FF), 0.95);
  cairo_fill(cr);
  // The marker stroke across the glass, clipped to it.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_rectangle(cr, cx - r, cy - 0.2, 2 * r, 2.6);
  SetColor(cr, Hex(0xFFD83A), 0.9);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  SetColor(cr, Hex(0x2F4F75));
  cairo_set_line_width(cr, 1.7);
  cairo_stroke(cr);
  // The handle.
  cairo_move_to(cr, cx + r * 0.74, cy + r * 0.74);
  cairo_line_to(cr, 14.6, 14.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.8);
  SetColor(cr, Hex(0x5A3E24));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Go: a green disc with a white arrow, the "take me there" of the address strip.
void PaintGo(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1.0;
  Disc(cr, cx, cy, r, kGreen);
  Arrow(cr, cx, cy + 0.3, r * 1.25, 1, Hex(0xFFFFFF));
}

// The application icon: a blue globe with an orange orbit, drawn on a 128 grid.
void PaintAppIcon(cairo_t* cr, int w, int h) {
  const double s = std::min(w, h) / 128.0;
  cairo_save(cr);
  cairo_scale(cr, s, s);
  const double cx = 64, cy = 64, r = 50;
  auto orbit = [&](double from, double to, double width) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.42);
    cairo_scale(cr, 62, 22);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Hex(0xC8620E));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width * 0.62);
    SetColor(cr, Hex(0xFFA53A));
    cairo_stroke(cr);
  };
  orbit(kPi, 2 * kPi, 8);  // the half behind the globe

  Pattern sphere(cairo_pattern_create_radial(cx - 18, cy - 20, 6, cx, cy, r));
  cairo_pattern_add_color_stop_rgb(sphere.get(), 0, 0.62, 0.85, 1.0);
  cairo_pattern_add_color_stop_rgb(sphere.get(), 0.55, 0.20, 0.55, 0.90);
  cairo_pattern_add_color_stop_rgb(sphere.get(), 1, 0.08, 0.30, 0.62);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, sphere.get());
  cairo_fill(cr);

  // Meridians and parallels, clipped to the globe.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_set_line_width(cr, 2.2);
  for (double k : {0.35, 0.72}) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, r * k, r);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, cx, cy - r);
  cairo_line_to(cr, cx, cy + r);
  cairo_stroke(cr);
  for (double y : {-0.5, 0.0, 0.5}) {
    const double half = r * std::sqrt(1 - y * y);
    cairo_move_to(cr, cx - half, cy + y * r);
    cairo_line_to(cr, cx + half, cy + y * r);
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  SetColor(cr, Hex(0x0F3E7A));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);

  orbit(0, kPi, 8);  // the half in front
  cairo_restore(cr);
}

// The About box's frame, drawn whole on a small canvas and cut into corners
// and one-pixel slices that the box stretches along its edges. The band
// widths are those of the box: left 10, right 14, top 12, bottom 11.
constexpr int kFrameCanvas = 64;
constexpr int kFrameLeft = 10, kFrameRight = 14, kFrameTop = 12, kFrameBottom = 11;

void PaintFrame(cairo_t* cr, int w, int h) {
  const double inL = kFrameLeft, inT = kFrameTop, inR = w - kFrameRight, inB = h - kFrameBottom;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  RoundedRect(cr, 0.5, 0.5, w - 1.0, h - 1.0, 7);
  RoundedRect(cr, inL - 0.5, inT - 0.5, inR - inL + 1.0, inB - inT + 1.0, 2);
  Pattern band(cairo_pattern_create_linear(0, 0, w, h));
  cairo_pattern_add_color_stop_rgb(band.get(), 0, 0.72, 0.84, 0.96);
  cairo_pattern_add_color_stop_rgb(band.get(), 1, 0.49, 0.67, 0.88);
  cairo_set_source(cr, band.get());
  cairo_fill_preserve(cr);
  cairo_new_path(cr);
  RoundedRect(cr, 0.5, 0.5, w - 1.0, h - 1.0, 7);
  SetColor(cr, Hex(0x4F7FB8));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  RoundedRect(cr, inL - 0.5, inT - 0.5, inR - inL + 1.0, inB - inT + 1.0, 2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_stroke(cr);
  // A light line inside the outer rim gives the band some depth.
  RoundedRect(cr, 2.0, 2.0, w - 4.0, h - 4.0, 5.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_stroke(cr);
}

// ---- files ----------------------------------------------------------------

Surface Draw(cairo_format_t format, int w, int h, const Painter& paint) {
  Surface surface(cairo_image_surface_create(format, w, h));
  Context cr(cairo_create(surface.get()));
  if (format == CAIRO_FORMAT_RGB24) {
    SetColor(cr.get(), kWindow);
    cairo_paint(cr.get());
  }
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
  paint(cr.get(), w, h);
  cairo_surface_flush(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("drawing failed");
  return surface;
}

void PutLE(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// A Windows bitmap file: 14-byte file header, 40-byte info header, then the
// rows bottom-up as blue, green, red, each row padded to four bytes.
void WriteBmp(const fs::path& file, cairo_surface_t* surface) {
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(h);
  const std::uint32_t headerBytes = 14 + 40;

  std::vector<unsigned char> out;
  out.reserve(headerBytes + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutLE(out, headerBytes + imageBytes, 4);
  PutLE(out, 0, 4);  // reserved
  PutLE(out, headerBytes, 4);
  PutLE(out, 40, 4);
  PutLE(out, static_cast<std::uint32_t>(w), 4);
  PutLE(out, static_cast<std::uint32_t>(h), 4);  // positive: bottom-up
  PutLE(out, 1, 2);                              // planes
  PutLE(out, 24, 2);                             // bits per pixel
  PutLE(out, 0, 4);                              // BI_RGB
  PutLE(out, imageBytes, 4);
  PutLE(out, 2835, 4);  // 72 dpi
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = row[x];  // xRGB in native order
      out.push_back(static_cast<unsigned char>(px & 0xFF));
      out.push_back(static_cast<unsigned char>((px >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((px >> 16) & 0xFF));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

void WritePng(const fs::path& file, cairo_surface_t* surface) {
  if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string());
}

Surface Crop(cairo_surface_t* source, int x, int y, int w, int h) {
  Surface piece(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  Context cr(cairo_create(piece.get()));
  cairo_set_source_surface(cr.get(), source, -x, -y);
  cairo_paint(cr.get());
  cairo_surface_flush(piece.get());
  return piece;
}

class Bundle {
 public:
  explicit Bundle(fs::path dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_ / "bmp");
    fs::create_directories(dir_ / "png");
  }

  void Bitmap(const std::string& name, int w, int h, const Painter& paint) {
    const std::string file = "bmp/" + name + ".bmp";
    WriteBmp(dir_ / file, Draw(CAIRO_FORMAT_RGB24, w, h, paint).get());
    entries_.push_back("    <file alias=\"bmp/" + name + "\">" + file + "</file>\n");
  }

  void Glyph(const std::string& name, int w, int h, const Painter& paint) {
    Png(name, Draw(CAIRO_FORMAT_ARGB32, w, h, paint).get());
  }

  void Png(const std::string& name, cairo_surface_t* surface) {
    const std::string file = "png/" + name + ".png";
    WritePng(dir_ / file, surface);
    entries_.push_back("    <file>" + file + "</file>\n");
  }

  void WriteList() const {
    std::ofstream xml(dir_ / "velnor.gresource.xml");
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n"
           "  <gresource prefix=\"/org/velnor/browser\">\n";
    for (const auto& e : entries_) xml << e;
    xml << "  </gresource>\n</gresources>\n";
    if (!xml) throw std::runtime_error("cannot write the resource list");
  }

 private:
  fs::path dir_;
  std::vector<std::string> entries_;
};

void DrawEverything(Bundle& b) {
  // Named bitmaps of the navigation strip and the About box.
  b.Bitmap("BACK", 26, 25, NavigationDisc(-1, kBlue));
  b.Bitmap("BACK2", 25, 25, NavigationDisc(-1, kGrey));
  b.Bitmap("FORWARD", 25, 25, NavigationDisc(1, kBlue));
  b.Bitmap("FORWARD2", 25, 25, NavigationDisc(1, kGrey));
  b.Bitmap("BTNCLOSE", 56, 25, PaintCloseButton);

  // Glyphs of the other buttons and of the tabs.
  b.Glyph("tab-close", 16, 16, PaintTabClose);
  b.Glyph("stop", 16, 16, PaintStop);
  b.Glyph("refresh", 18, 18, PaintRefresh);
  b.Glyph("home", 20, 20, PaintHome);
  b.Glyph("highlight-search", 16, 16, PaintHighlightSearch);
  b.Glyph("go", 18, 18, PaintGo);

  // The application icon.
  for (int size : {16, 32, 48, 128}) b.Glyph("velnor-" + std::to_string(size), size, size, PaintAppIcon);

  // The About box's frame pieces.
  const Surface frame = Draw(CAIRO_FORMAT_ARGB32, kFrameCanvas, kFrameCanvas, PaintFrame);
  constexpr int mid = kFrameCanvas / 2, right = kFrameCanvas - kFrameRight, bottom = kFrameCanvas - kFrameBottom;
  b.Png("frame-left-top", Crop(frame.get(), 0, 0, kFrameLeft, kFrameTop).get());
  b.Png("frame-top", Crop(frame.get(), mid, 0, 1, kFrameTop).get());
  b.Png("frame-top-right", Crop(frame.get(), right, 0, kFrameRight, kFrameTop).get());
  b.Png("frame-left", Crop(frame.get(), 0, mid, kFrameLeft, 1).get());
  b.Png("frame-right", Crop(frame.get(), right, mid, kFrameRight, 1).get());
  b.Png("frame-left-bottom", Crop(frame.get(), 0, bottom, kFrameLeft, kFrameBottom).get());
  b.Png("frame-bottom", Crop(frame.get(), mid, bottom, 1, kFrameBottom).get());
  b.Png("frame-bottom-right", Crop(frame.get(), right, bottom, kFrameRight, kFrameBottom).get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    Bundle bundle(argv[1]);
    DrawEverything(bundle);
    bundle.WriteList();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glyphgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
