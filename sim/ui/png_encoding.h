// A picture as the bytes of a PNG file, for a person to open: encoded in one
// quick pass (no per-row filter search, light compression), since the session
// draws many and keeps none for long. Pure function; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tollwick::sim {

// `pixels`: `height` rows `stride` bytes apart of `width` native-endian 32-bit
// premultiplied ARGB values (cairo's ARGB32). Written as RGBA, or as RGB
// when every pixel is opaque, with the colours unpremultiplied as cairo
// does. None when the picture cannot be encoded.
std::optional<std::string> encodePng(const unsigned char* pixels, int width, int height,
                                     int stride);

}  // namespace tollwick::sim
