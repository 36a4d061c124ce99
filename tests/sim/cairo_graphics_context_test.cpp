/*
 * Tests for the Cairo drawing context and colour roles. Each context is built from a size in
 * points, a pixel scale and an appearance, and pixelAt reads back a point after drawing, with y
 * growing upward. Fills, shadows, text measuring and drawing, PNG output and hostile sizes are
 * each checked by sampling pixels or reading sizes.
 */
#include "sim/ui/cairo_graphics_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Appearance;
using platform::Color;
using platform::ColorRole;
using platform::Path;
using platform::Rect;

// Label ink is near black in the light appearance and near white in the dark one; an opaque role
// given an alpha takes exactly that alpha, but a faint role never rises above its own.
TEST(ColorRoles, ResolveByAppearanceAndFadeWithAlpha) {
  auto label = Color::byRole(ColorRole::label);
  EXPECT_LT(resolveColor(label, Appearance::light).red, 0.1);
  EXPECT_GT(resolveColor(label, Appearance::dark).red, 0.9);
  auto accent = Color::byRole(ColorRole::controlAccent);
  EXPECT_DOUBLE_EQ(resolveColor(accent.withAlpha(0.35), Appearance::light).alpha, 0.35);
  // A faint role only gets fainter.
  auto quaternary = Color::byRole(ColorRole::quaternaryLabel);
  EXPECT_LT(resolveColor(quaternary.withAlpha(0.35), Appearance::light).alpha,
            resolveColor(quaternary, Appearance::light).alpha);
}

TEST(CairoGraphicsContext, FillsShapesInUnflippedPoints) {
  // 40 points across at scale 2 gives 80 pixels, as the pixelWidth check shows.
  CairoGraphicsContext g({40, 20}, 2, Appearance::light);
  g.fill(Path::rect({0, 0, 40, 10}), Color::rgb(1, 0, 0));           // lower half
  g.fill(Path::oval({20, 10, 10, 10}), Color::rgb(0, 0, 1));         // upper right
  g.fill(Path::roundedRect({0, 10, 10, 10}, 5, 5), Color::black());  // a circle, upper left
  EXPECT_EQ(g.pixelWidth(), 80);
  EXPECT_DOUBLE_EQ(g.pixelAt({5, 2}).red, 1);
  EXPECT_DOUBLE_EQ(g.pixelAt({25, 15}).blue, 1);
  EXPECT_DOUBLE_EQ(g.pixelAt({5, 15}).alpha, 1);
  // Corners of the round shapes stay clear.
  EXPECT_DOUBLE_EQ(g.pixelAt({20.2, 19.8}).alpha, 0);
  EXPECT_DOUBLE_EQ(g.pixelAt({0.2, 19.8}).alpha, 0);
  EXPECT_DOUBLE_EQ(g.pixelAt({15, 15}).alpha, 0);
}

TEST(CairoGraphicsContext, ShadowFallsBelowOnlyUntilRestored) {
  CairoGraphicsContext g({30, 30}, 2, Appearance::light);
  g.saveGState();
  g.translate(10, 10);
  // After the translate the square spans y 10 to 20; an offset of -3 with no blur puts the shadow
  // at y 7 to 17, so y 8 is shadow only and y 21 stays clear.
  g.setShadow(platform::Shadow{Color::black(1), {0, -3}, 0});
  g.fill(Path::rect({0, 0, 10, 10}), Color::white());
  g.restoreGState();
  EXPECT_DOUBLE_EQ(g.pixelAt({15, 15}).red, 1);   // the shape, white
  EXPECT_DOUBLE_EQ(g.pixelAt({15, 8}).alpha, 1);  // its shadow, below
  EXPECT_DOUBLE_EQ(g.pixelAt({15, 8}).red, 0);
  EXPECT_DOUBLE_EQ(g.pixelAt({15, 21}).alpha, 0);  // nothing above
  // After the restore there is neither translation nor shadow.
  g.fill(Path::rect({0, 25, 5, 5}), Color::white());
  EXPECT_DOUBLE_EQ(g.pixelAt({2, 27}).red, 1);
  EXPECT_DOUBLE_EQ(g.pixelAt({2, 23}).alpha, 0);
}

TEST(CairoGraphicsContext, BlurredShadowFadesOut) {
  CairoGraphicsContext g({30, 30}, 2, Appearance::light);
  // A blur of 4 softens the shadow's lower edge near y 6, so y 8 is partly covered and y 3,
  // further out, less so.
  g.setShadow(platform::Shadow{Color::black(1), {0, -4}, 4});
  g.fill(Path::rect({10, 10, 10, 10}), Color::white());
  double near = g.pixelAt({15, 8}).alpha, far = g.pixelAt({15, 3}).alpha;
  EXPECT_GT(near, far);
  EXPECT_GT(near, 0);
  EXPECT_LT(near, 1);
}

TEST(CairoGraphicsContext, DrawsTextInARealFont) {
  auto font = platform::Font::menuFont(0);
  EXPECT_DOUBLE_EQ(font.size, 14);
  CairoGraphicsContext g({120, 30}, 2, Appearance::dark);
  auto size = g.textSize("Scroll Wheel", font);
  EXPECT_GT(size.width, 60);
  EXPECT_LT(size.width, 110);
  EXPECT_GT(size.height, 12);
  EXPECT_GT(g.textSize("Scroll Wheel", platform::Font::boldSystemFont(14)).width, size.width);
  // Sizes are kept per text and font: asked again, or at another size.
  EXPECT_EQ(g.textSize("Scroll Wheel", font).width, size.width);
  // Twice the size must give nearly twice the width, which a width reused from the 14-point entry
  // would not.
  EXPECT_GT(g.textSize("Scroll Wheel", platform::Font::menuFont(28)).width, 1.9 * size.width);
  g.drawText("Scroll Wheel", {0, 0, 120, 30}, font, Color::byRole(ColorRole::label),
             platform::TextAlignment::left);
  int inked = 0;
  for (double x = 0; x < 120; x += 0.5)
    for (double y = 0; y < 30; y += 0.5) inked += g.pixelAt({x, y}).alpha > 0.5;
  EXPECT_GT(inked, 100);
  // Only inside the frame, at its top, and in the dark appearance's light ink.
  EXPECT_DOUBLE_EQ(g.pixelAt({110, 5}).alpha, 0);
  bool light = false;
  for (double x = 0; x < size.width; x += 0.5)
    light |= g.pixelAt({x, 22}).red > 0.9 && g.pixelAt({x, 22}).alpha > 0.5;
  EXPECT_TRUE(light);
}

TEST(CairoGraphicsContext, TextThatIsNotUtf8IsCutAtTheBadByte) {
  CairoGraphicsContext g({100, 30}, 1, Appearance::light);
  auto good = g.textSize("ab", platform::Font::systemFont(0));
  // The literal is split so that the hex escape does not swallow the hex digits of "cdef"; text
  // stops at 0xFF, so only "ab" is measured.
  EXPECT_EQ(g.textSize(std::string("ab\xff\xfe"
                                   "cdef"),
                       platform::Font::systemFont(0))
                .width,
            good.width);
  // A size that is not a number is drawn, and kept, at the standard size.
  const platform::Font unsized{platform::FontKind::system, std::nan("")};
  EXPECT_EQ(g.textSize("ab", unsized).width, good.width);
  EXPECT_GT(g.textSize("ab", platform::Font::systemFont(40)).width, good.width);
  // Measured again after a 40-point font, the unsized font still gives the standard width.
  EXPECT_EQ(g.textSize("ab", unsized).width, good.width);
}

TEST(CairoGraphicsContext, WritesAPngFile) {
  testutil::TempFolder folder;
  CairoGraphicsContext g({10, 10}, 1, Appearance::light);
  g.fill(Path::rect({0, 0, 10, 10}), Color::byRole(ColorRole::controlAccent));
  ASSERT_TRUE(g.writePng(folder.file("square.png")));
  std::ifstream in(folder.file("square.png"), std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // Bytes 1 to 3 of a PNG signature spell "PNG".
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(g.writePng(folder.file("no/such/folder/square.png")));
}

TEST(CairoGraphicsContext, HostileSizesAreBounded) {
  // 1e9 points at scale 1e9 are clamped to kMaxPixels, and a height that is not a number becomes
  // one pixel.
  CairoGraphicsContext huge({1e9, std::nan("")}, 1e9, Appearance::light);
  EXPECT_LE(huge.pixelWidth(), CairoGraphicsContext::kMaxPixels);
  EXPECT_EQ(huge.pixelHeight(), 1);
  huge.restoreGState();  // unbalanced: ignored
  huge.fill(Path::rect({0, 0, 1, 1}), Color::black());
}

}  // namespace
}  // namespace tollwick::sim
