/*
 * Encodes cairo ARGB32 surfaces with `encodePng` and checks that they decode, pixel for pixel,
 * like cairo's own PNG output. Both PNGs are decoded through libpng's simplified API to 8-bit
 * RGBA. The test also checks the header's colour type: RGB for a fully opaque picture and RGBA
 * otherwise. A separate test checks that missing pixels, zero sizes and a stride too short for the
 * width are refused.
 */
#include "sim/ui/png_encoding.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

namespace tollwick::sim {
namespace {

// A PNG file's pixels as 8-bit RGBA rows, whatever its colour type.
std::vector<unsigned char> decoded(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The simplified API needs a zeroed struct with its version set; any failure returns an empty
  // vector.
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  // With RGBA requested, `PNG_IMAGE_SIZE` is width × height × 4, and a row stride of 0 means
  // packed rows.
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  return rgba;
}

std::string writtenByCairo(cairo_surface_t* surface) {
  std::string bytes;
  // A capture-less lambda converts to cairo's write-function pointer, and the string travels as
  // the closure.
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  EXPECT_EQ(cairo_surface_write_to_png_stream(surface, append, &bytes), CAIRO_STATUS_SUCCESS);
  return bytes;
}

// The colour type in a PNG file's header: 2 RGB, 6 RGBA.
int colourType(const std::string& file) {
  // The header offset is 8 signature bytes, 4 length, 4 "IHDR", 4 width, 4 height and 1 bit depth,
  // which puts the colour type at offset 25.
  return file.size() > 25 ? static_cast<unsigned char>(file[25]) : -1;
}

// Every kind of pixel a picture has, encoded quickly, reads back as cairo's
// own encoding of it does, byte for byte: nothing seen changes.
TEST(PngEncoding, ReadsBackAsCairosOwnEncoding) {
  struct Case {
    std::string name;
    std::function<void(cairo_t*)> draw;
    int colourType;
  };
  // Only the fully opaque gradient expects type 2; an untouched (fully transparent) surface and
  // every picture with some alpha below 1 expect type 6.
  const Case cases[] = {
      {"nothing drawn", [](cairo_t*) {}, 6},
      {"opaque, with a gradient",
       [](cairo_t* cr) {
         cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 61, 0);
         cairo_pattern_add_color_stop_rgb(ramp, 0, 0.1, 0.7, 0.2);
         cairo_pattern_add_color_stop_rgb(ramp, 1, 0.9, 0.2, 0.6);
         cairo_set_source(cr, ramp);
         cairo_paint(cr);
         cairo_pattern_destroy(ramp);
       },
       2},
      {"every alpha, in colour",
       [](cairo_t* cr) {
         for (int x = 0; x < 61; ++x) {
           cairo_set_source_rgba(cr, 0.93, 0.41, 0.07, x / 60.0);
           cairo_rectangle(cr, x, 0, 1, 37);
           cairo_fill(cr);
         }
       },
       6},
      {"translucent everywhere, nowhere clear",
       [](cairo_t* cr) {
         cairo_set_source_rgba(cr, 0.5, 0.8, 0.1, 0.5);
         cairo_paint(cr);
       },
       6},
      {"a soft circle on transparency",
       [](cairo_t* cr) {
         cairo_set_source_rgba(cr, 0.2, 0.3, 0.95, 0.8);
         // The arc runs to 6.3 radians, just past 2π, so the circle closes; an off-pixel centre
         // gives soft, partly transparent edges.
         cairo_arc(cr, 30.3, 18.6, 14.2, 0, 6.3);
         cairo_fill(cr);
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ARGB32 holds premultiplied alpha, so the pixels match only if `encodePng` undoes it as
    // cairo's writer does.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 61, 37);
    cairo_t* cr = cairo_create(surface);
    c.draw(cr);
    cairo_destroy(cr);
    // The flush comes before the surface's data is read directly.
    cairo_surface_flush(surface);
    const auto quick = encodePng(cairo_image_surface_get_data(surface), 61, 37,
                                 cairo_image_surface_get_stride(surface));
    const std::string cairos = writtenByCairo(surface);
    cairo_surface_destroy(surface);
    ASSERT_TRUE(quick);
    EXPECT_EQ(colourType(*quick), c.colourType);
    const auto pixels = decoded(*quick);
    // A failed decode returns an empty vector, so this size check keeps two failed decodes from
    // passing as equal.
    ASSERT_EQ(pixels.size(), 61u * 37u * 4u);
    EXPECT_EQ(pixels, decoded(cairos));
  }
}

TEST(PngEncoding, RefusesAPictureWithoutPixels) {
  const std::vector<unsigned char> pixels(16 * 4 * 4, 0xff);
  // Neither pixels nor a zero width or height make a picture.
  EXPECT_FALSE(encodePng(nullptr, 4, 4, 16));
  EXPECT_FALSE(encodePng(pixels.data(), 0, 4, 16));
  EXPECT_FALSE(encodePng(pixels.data(), 4, 0, 16));
  // A 16-byte stride holds four 4-byte pixels, so width 5 would need 20 bytes.
  EXPECT_FALSE(encodePng(pixels.data(), 5, 4, 16));  // rows shorter than the width
  EXPECT_TRUE(encodePng(pixels.data(), 4, 4, 16));
}

}  // namespace
}  // namespace tollwick::sim
