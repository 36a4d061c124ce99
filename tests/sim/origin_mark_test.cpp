// Autoscroll's origin mark as the session draws it: round, four dark arrows
// on a light disc, and the other way round in dark.
#include "platform/origin_mark.h"

#include <gtest/gtest.h>

#include "sim/ui/cairo_graphics_context.h"

namespace tollwick::sim {
namespace {

using platform::Appearance;
using platform::OriginMark;

TEST(OriginMark, DrawsFourArrowsOnARoundDiscInLightAndDark) {
  constexpr double c = OriginMark::kSize / 2;
  for (Appearance appearance : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
    CairoGraphicsContext g({OriginMark::kSize, OriginMark::kSize}, 2, appearance);
    OriginMark::draw(g);
    const bool light = appearance == Appearance::light;
    // Inside each arrow, near its tip: the label's ink.
    for (platform::Point arrow : {platform::Point{c, c + 7}, {c, c - 7}, {c - 7, c}, {c + 7, c}}) {
      const double red = g.pixelAt(arrow).red;
      EXPECT_TRUE(light ? red < 0.3 : red > 0.7) << arrow.x << "," << arrow.y;
    }
    // Between the arrows: the disc, the window's background.
    const platform::Rgba disc = g.pixelAt({c - 6, c + 6});
    EXPECT_TRUE(light ? disc.red > 0.8 : disc.red < 0.3) << disc.red;
    EXPECT_GT(disc.alpha, 0.85);
    // Round: the corners stay clear.
    EXPECT_EQ(g.pixelAt({0.5, 0.5}).alpha, 0);
    EXPECT_EQ(g.pixelAt({OriginMark::kSize - 0.5, OriginMark::kSize - 0.5}).alpha, 0);
  }
}

}  // namespace
}  // namespace tollwick::sim
