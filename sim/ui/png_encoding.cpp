#include "sim/ui/png_encoding.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tollwick::sim {

namespace {

std::uint32_t pixelAt(const unsigned char* pixels, int stride, int x, int y) {
  std::uint32_t argb;
  std::memcpy(&argb, pixels + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 4);
  return argb;
}

bool opaque(const unsigned char* pixels, int width, int height, int stride) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((pixelAt(pixels, stride, x, y) >> 24) != 0xff) return false;
  return true;
}

// The pixels as rows of 8-bit RGB or RGBA, their colours divided by their
// alpha as cairo rounds it.
std::vector<unsigned char> unpremultiplied(const unsigned char* pixels, int width, int height,
                                           int stride, bool alpha) {
  const std::size_t channels = alpha ? 4 : 3;
  std::vector<unsigned char> rows(std::size_t(width) * std::size_t(height) * channels);
  unsigned char* out = rows.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixelAt(pixels, stride, x, y);
      const unsigned a = argb >> 24;
      unsigned rgb[3] = {(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff};
      // Opaque and clear pixels, most of a picture, need no division.
      if (a != 0xff)
        for (unsigned& c : rgb) c = a == 0 ? 0 : (c * 255 + a / 2) / a;
      *out++ = static_cast<unsigned char>(rgb[0]);
      *out++ = static_cast<unsigned char>(rgb[1]);
      *out++ = static_cast<unsigned char>(rgb[2]);
      if (alpha) *out++ = static_cast<unsigned char>(a);
    }
  }
  return rows;
}

}  // namespace

std::optional<std::string> encodePng(const unsigned char* pixels, int width, int height,
                                     int stride) {
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return std::nullopt;
  const bool alpha = !opaque(pixels, width, height, stride);
  const std::vector<unsigned char> rows = unpremultiplied(pixels, width, height, stride, alpha);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;
  // Room for the largest file these rows can make, so one pass writes it;
  // left unfilled, it costs only the pages the file takes.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<unsigned char[]> room(new (std::nothrow) unsigned char[size]);
  const bool ok =
      room && png_image_write_to_memory(&image, room.get(), &size, 0, rows.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return std::nullopt;
  std::string bytes(reinterpret_cast<const char*>(room.get()), size);
  return bytes;
}

}  // namespace tollwick::sim
