/*
 * Paints into an ARGB32 cairo image surface measured in points, with the origin at the lower left
 * and a device scale. It fills and strokes paths, draws one-line text through pango, and reads
 * pixels back or saves them as PNG. A colour may name a semantic role, which resolveColor turns
 * into values for the light or dark appearance. A shadow that is set applies to every later draw:
 * drawWithShadow renders the draw into a blurred alpha mask, paints the shadow colour through it,
 * then draws normally. Text measurement goes through a cache shared across the process.
 */
#include "sim/ui/cairo_graphics_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "sim/files/safe_file.h"
#include "sim/ui/box_blur.h"
#include "sim/ui/png_encoding.h"

namespace tollwick::sim {

using platform::Appearance;
using platform::Color;
using platform::ColorRole;
using platform::Rgba;

namespace {

struct RoleColors {
  ColorRole role;
  Rgba light;
  Rgba dark;
};

// The system's semantic colours, close to macOS' own values.
constexpr RoleColors kRoles[] = {
    {ColorRole::label, {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {ColorRole::secondaryLabel, {0, 0, 0, 0.50}, {1, 1, 1, 0.55}},
    {ColorRole::tertiaryLabel, {0, 0, 0, 0.26}, {1, 1, 1, 0.25}},
    {ColorRole::quaternaryLabel, {0, 0, 0, 0.10}, {1, 1, 1, 0.10}},
    {ColorRole::disabledControlText, {0, 0, 0, 0.25}, {1, 1, 1, 0.25}},
    {ColorRole::controlAccent, {0.000, 0.478, 1.000, 1}, {0.039, 0.518, 1.000, 1}},
    {ColorRole::controlBackground, {1, 1, 1, 1}, {0.118, 0.118, 0.118, 1}},
    {ColorRole::windowBackground, {0.925, 0.925, 0.925, 1}, {0.196, 0.196, 0.196, 1}},
    {ColorRole::menuBackground, {0.960, 0.960, 0.960, 1}, {0.165, 0.165, 0.170, 1}},
    {ColorRole::selectedMenuItem, {0.000, 0.392, 0.882, 1}, {0.000, 0.353, 0.820, 1}},
    {ColorRole::separator, {0, 0, 0, 0.10}, {1, 1, 1, 0.10}},
};

double clamp01(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

void setSource(cairo_t* cr, const Color& color, Appearance appearance) {
  Rgba c = resolveColor(color, appearance);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Quarter ellipses as Béziers; a radius larger than half a side is cut to it.
void addRoundedRect(cairo_t* cr, const platform::Rect& r, double rx, double ry) {
  // k is the usual constant for drawing a quarter circle as one cubic Bézier, so each control
  // point sits k radii from its arc end.
  rx = std::clamp(rx, 0.0, r.width / 2);
  ry = std::clamp(ry, 0.0, r.height / 2);
  constexpr double k = 0.5522847498;
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0 + rx, y0);
  cairo_line_to(cr, x1 - rx, y0);
  cairo_curve_to(cr, x1 - rx + k * rx, y0, x1, y0 + ry - k * ry, x1, y0 + ry);
  cairo_line_to(cr, x1, y1 - ry);
  cairo_curve_to(cr, x1, y1 - ry + k * ry, x1 - rx + k * rx, y1, x1 - rx, y1);
  cairo_line_to(cr, x0 + rx, y1);
  cairo_curve_to(cr, x0 + rx - k * rx, y1, x0, y1 - ry + k * ry, x0, y1 - ry);
  cairo_line_to(cr, x0, y0 + ry);
  cairo_curve_to(cr, x0, y0 + ry - k * ry, x0 + rx - k * rx, y0, x0 + rx, y0);
  cairo_close_path(cr);
}

void addPath(cairo_t* cr, const platform::Path& path) {
  using Op = platform::Path::Op;
  // This discards any path left from an earlier draw; elements with the wrong number of points are
  // skipped.
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    const auto& p = e.points;
    switch (e.op) {
      case Op::moveTo:
        if (p.size() == 1) cairo_move_to(cr, p[0].x, p[0].y);
        break;
      case Op::lineTo:
        if (p.size() == 1) cairo_line_to(cr, p[0].x, p[0].y);
        break;
      case Op::curveTo:
        if (p.size() == 3) cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case Op::close:
        cairo_close_path(cr);
        break;
      case Op::rect:
        cairo_rectangle(cr, e.rect.x, e.rect.y, e.rect.width, e.rect.height);
        break;
      case Op::roundedRect:
        addRoundedRect(cr, e.rect, e.radiusX, e.radiusY);
        break;
      case Op::oval:
        // An oval is a rounded rectangle whose radii are half its sides.
        addRoundedRect(cr, e.rect, e.rect.width / 2, e.rect.height / 2);
        break;
    }
  }
}

// The size text is drawn at; never NaN, so it also orders the kept sizes.
double drawnSize(const platform::Font& font) {
  // A non-finite size draws at 13, and any other is held between 1 and 512, so sizes 600 and 512
  // share a cache entry.
  return std::isfinite(font.size) ? std::clamp(font.size, 1.0, 512.0) : 13.0;
}

PangoFontDescription* fontDescription(const platform::Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  // Every font uses this one family; only boldSystem changes the weight.
  pango_font_description_set_family(d, "DejaVu Sans");
  pango_font_description_set_weight(
      d, font.kind == platform::FontKind::boldSystem ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(d, drawnSize(font) * PANGO_SCALE);
  return d;
}

PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const platform::Font& font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Unhinted metrics: text measures the same at every scale it is drawn at.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // The layout has to be told that its context changed before the new font options take effect.
  pango_layout_context_changed(layout);
  PangoFontDescription* d = fontDescription(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  // A newline does not start another line; the text stays on one.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  // pango replaces text that is not UTF-8 with a warning; give it valid text only.
  const char* end = nullptr;
  // For invalid input g_utf8_validate points end at the first bad byte, so only the valid prefix
  // is laid out.
  if (g_utf8_validate(text.data(), gssize(text.size()), &end))
    pango_layout_set_text(layout, text.data(), int(text.size()));
  else
    pango_layout_set_text(layout, text.data(), int(end - text.data()));
  return layout;
}

platform::Size layoutSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Extents are in Pango units, and dividing by PANGO_SCALE gives points.
  return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

}  // namespace

Rgba resolveColor(const Color& color, Appearance appearance) {
  Rgba base = color.value;
  // A role replaces the base value entirely, and color.alpha then scales its alpha: label in light
  // is 0.85, so with a colour alpha of 0.5 the result is 0.425. Non-finite components become 0.
  if (color.role) {
    for (const auto& r : kRoles)
      if (r.role == *color.role) base = appearance == Appearance::dark ? r.dark : r.light;
  }
  return {clamp01(base.red), clamp01(base.green), clamp01(base.blue),
          clamp01(base.alpha) * clamp01(color.alpha)};
}

namespace {
platform::Size layOut(const std::string& text, const platform::Font& font) {
  // The 1x1 surface only gives pango a cairo context; with hinting off, the measured size does not
  // depend on it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = makeLayout(cr, text, font);
  platform::Size size = layoutSize(layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return size;
}
}  // namespace

platform::Size measureText(const std::string& text, const platform::Font& font) {
  // A pure function of its arguments, asked again each time a menu opens:
  // kept, up to kMeasuredKept sizes, and forgotten all at once past that.
  static constexpr std::size_t kMeasuredKept = 1024;
  static std::mutex mutex;
  static std::map<std::tuple<std::string, platform::FontKind, double>, platform::Size> measured;
  // Lookup and insertion take the lock separately so layout runs unlocked; two threads may lay out
  // the same key, and emplace keeps the first of two equal sizes.
  auto key = std::make_tuple(text, font.kind, drawnSize(font));
  {
    std::lock_guard lock(mutex);
    if (auto it = measured.find(key); it != measured.end()) return it->second;
  }
  const platform::Size size = layOut(text, font);
  std::lock_guard lock(mutex);
  // Emptying the whole map bounds memory without tracking which entries are used.
  if (measured.size() >= kMeasuredKept) measured.clear();
  measured.emplace(std::move(key), size);
  return size;
}

CairoGraphicsContext::CairoGraphicsContext(platform::Size size, double scale, Appearance appearance)
    : size_(size),
      scale_(std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0),
      appearance_(appearance) {
  auto pixels = [&](double points) {
    // Sides are rounded up to whole pixels and size_ is recomputed from them, so 100.3 points at
    // scale 2 gives 201 pixels and a width of 100.5 points.
    double p = std::isfinite(points) ? std::ceil(points * scale_) : 1;
    return int(std::clamp(p, 1.0, double(kMaxPixels)));
  };
  width_ = pixels(size.width);
  height_ = pixels(size.height);
  size_ = {width_ / scale_, height_ / scale_};
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
  // Points with the origin at the lower left.
  cairo_translate(cr_, 0, height_);
  cairo_scale(cr_, scale_, -scale_);
}

CairoGraphicsContext::~CairoGraphicsContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void CairoGraphicsContext::saveGState() {
  cairo_save(cr_);
  // The shadow is not part of cairo's state, so it is saved and restored alongside it.
  saved_.push_back(shadow_);
}

void CairoGraphicsContext::restoreGState() {
  if (saved_.empty()) return;  // unbalanced: cairo would go into an error state
  cairo_restore(cr_);
  shadow_ = saved_.back();
  saved_.pop_back();
}

void CairoGraphicsContext::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}

void CairoGraphicsContext::clipToRect(const platform::Rect& rect) {
  // Without this, the clip would also take in any path left over from an earlier draw.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr_);
}

void CairoGraphicsContext::setShadow(const std::optional<platform::Shadow>& shadow) {
  shadow_ = shadow;
}

void CairoGraphicsContext::setLineWidth(double width) {
  // A negative width becomes 0 and a non-finite one becomes 1.
  cairo_set_line_width(cr_, std::isfinite(width) ? std::max(width, 0.0) : 1.0);
}

// Draws once into an alpha mask, blurs it and lays the shadow colour through
// it at the offset, then draws for real on top.
template <typename Draw>
void CairoGraphicsContext::drawWithShadow(Draw draw) {
  // The mask copies cr_'s matrix and line width so the shape lands on the same device pixels; in
  // an A8 surface only the alpha of draw's source colour counts.
  if (shadow_) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    cairo_set_matrix(m, &matrix);
    cairo_set_line_width(m, cairo_get_line_width(cr_));
    draw(m);
    cairo_destroy(m);
    // The surface is flushed before its bytes are touched directly and marked dirty afterwards, so
    // cairo sees the blurred bytes.
    cairo_surface_flush(mask);
    double blur =
        std::isfinite(shadow_->blurRadius) ? std::clamp(shadow_->blurRadius, 0.0, 64.0) : 0;
    blurInk(cairo_image_surface_get_data(mask), width_, height_,
            cairo_image_surface_get_stride(mask), int(std::lround(blur * scale_ / 2)));
    cairo_surface_mark_dirty(mask);
    double dx = std::isfinite(shadow_->offset.width) ? shadow_->offset.width : 0;
    double dy = std::isfinite(shadow_->offset.height) ? shadow_->offset.height : 0;
    cairo_save(cr_);
    // With the identity matrix the offset applies in pixels; dy is negated because pixel rows run
    // downward while points run upward.
    cairo_identity_matrix(cr_);
    setSource(cr_, shadow_->color, appearance_);
    cairo_mask_surface(cr_, mask, dx * scale_, -dy * scale_);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
  }
  // The real drawing comes last, so it covers its own shadow.
  draw(cr_);
}

void CairoGraphicsContext::fill(const platform::Path& path, const Color& color) {
  drawWithShadow([&](cairo_t* cr) {
    addPath(cr, path);
    setSource(cr, color, appearance_);
    cairo_fill(cr);
  });
}

void CairoGraphicsContext::stroke(const platform::Path& path, const Color& color) {
  drawWithShadow([&](cairo_t* cr) {
    addPath(cr, path);
    setSource(cr, color, appearance_);
    cairo_stroke(cr);
  });
}

void CairoGraphicsContext::drawText(const std::string& text, const platform::Rect& frame,
                                    const platform::Font& font, const Color& color,
                                    platform::TextAlignment alignment) {
  drawWithShadow([&](cairo_t* cr) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
    // Text never spills outside its frame.
    cairo_clip(cr);
    // Text runs downward from the frame's top edge.
    cairo_translate(cr, frame.x, frame.maxY());
    // Flipping again makes y grow downward from the frame's top edge, as pango lays text out.
    cairo_scale(cr, 1, -1);
    PangoLayout* layout = makeLayout(cr, text, font);
    // One line: what does not fit ends in an ellipsis.
    pango_layout_set_width(layout, int(std::clamp(frame.width, 0.0, 1e5) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout,
                               alignment == platform::TextAlignment::center  ? PANGO_ALIGN_CENTER
                               : alignment == platform::TextAlignment::right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
    setSource(cr, color, appearance_);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
  });
}

platform::Size CairoGraphicsContext::textSize(const std::string& text, const platform::Font& font) {
  return measureText(text, font);
}

Rgba CairoGraphicsContext::pixelAt(platform::Point p) const {
  int px = int(std::floor(p.x * scale_));
  // Point y is flipped into a row counted from the top.
  int py = int(std::floor((size_.height - p.y) * scale_));
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || px < 0 || py < 0 || px >= width_ ||
      py >= height_)
    return {0, 0, 0, 0};
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + py * cairo_image_surface_get_stride(surface_);
  // ARGB32 pixels are native-endian 32-bit words with premultiplied colour.
  std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[px];
  double a = ((argb >> 24) & 0xff) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  // Dividing by alpha undoes the premultiplication, and the cap of 1 absorbs rounding: alpha 0x80
  // with red 0x40 gives a red of about 0.5.
  auto channel = [&](int shift) { return std::min(1.0, ((argb >> shift) & 0xff) / 255.0 / a); };
  return {channel(16), channel(8), channel(0), a};
}

bool CairoGraphicsContext::writePng(const std::string& path, std::string* why) const {
  cairo_surface_flush(surface_);
  // This reason remains only when encoding fails; otherwise writeWhole supplies its own.
  std::string reason = "the picture could not be encoded";
  const auto bytes = encodePng(cairo_image_surface_get_data(surface_), width_, height_,
                               cairo_image_surface_get_stride(surface_));
  // Never into a FIFO or through a link at the name; a picture cut short never replaces one.
  bool ok = bytes && writeWhole(path, *bytes, 0644, reason);
  if (!ok && why) *why = reason;
  return ok;
}

}  // namespace tollwick::sim

// fontconfig keeps its font caches for the life of the process, held only
// through pointers LeakSanitizer cannot follow; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  // Each suppression takes one line, in the sanitizer's own rule syntax.
  return "leak:libfontconfig.so\n";
}

// pango loads fontconfig on a thread of its own; fontconfig is not built for
// ThreadSanitizer, which then sees its own locking as races.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n";
}
