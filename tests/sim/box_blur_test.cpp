#include "sim/ui/box_blur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tollwick::sim {
namespace {

struct Rect {
  int x, y, width, height;
};

struct Case {
  std::string name;
  int width, height, radius;
  std::vector<Rect> ink;
};

constexpr int kPadding = 5;  // bytes past each row's end, never blurred
constexpr unsigned char kUntouched = 0x5A;

std::vector<unsigned char> plane(const Case& c) {
  const int stride = c.width + kPadding;
  std::vector<unsigned char> data(std::size_t(stride * c.height), 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = c.width; x < stride; ++x) data[std::size_t(y * stride + x)] = kUntouched;
  for (const Rect& r : c.ink)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        data[std::size_t(y * stride + x)] = static_cast<unsigned char>(155 + (x * 7 + y * 3) % 101);
  return data;
}

// Blurring only around the ink gives the whole plane's blur, byte for byte,
// wherever the ink sits: in the open, against an edge, in a corner, spread
// out, everywhere, nowhere, under a blur wider than the plane.
TEST(BoxBlur, AroundTheInkEqualsTheWholePlane) {
  const Case cases[] = {
      {"a dot in the open", 120, 90, 6, {{58, 40, 3, 2}}},
      {"against the top and left edges", 80, 60, 5, {{0, 0, 10, 7}}},
      {"in the bottom right corner", 80, 60, 4, {{71, 52, 9, 8}}},
      {"two shapes far apart", 200, 120, 3, {{10, 10, 4, 4}, {180, 100, 6, 5}}},
      {"everywhere", 40, 30, 3, {{0, 0, 40, 30}}},
      {"nowhere", 40, 30, 3, {}},
      {"a blur wider than the plane", 16, 12, 20, {{6, 5, 3, 2}}},
      {"no blur", 40, 30, 0, {{10, 10, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int stride = c.width + kPadding;
    const std::vector<unsigned char> drawn = plane(c);
    std::vector<unsigned char> whole = drawn, aroundInk = drawn;
    boxBlur(whole.data(), c.width, c.height, stride, c.radius);
    blurInk(aroundInk.data(), c.width, c.height, stride, c.radius);
    EXPECT_EQ(aroundInk, whole);
    // Where there is ink and a radius the blur changed the plane.
    EXPECT_EQ(whole != drawn, !c.ink.empty() && c.radius > 0);
  }
}

}  // namespace
}  // namespace tollwick::sim
