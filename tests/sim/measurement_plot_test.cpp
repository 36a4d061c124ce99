/*
 * Draws a MeasurementPlot, built from a sample series, into Cairo contexts and checks its output.
 * Pixel colours are read at the positions the plot maps data to, such as measured dots, the
 * installed curve and empty background. The tests also check the log-scale x axis and the PNG
 * files writePng produces in light and dark appearance, including their header sizes. A final test
 * checks that writePng refuses a path that is a symbolic link.
 */
#include "sim/ui/measurement_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "sim/ui/cairo_graphics_context.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Appearance;
using platform::Rgba;

// Points from 1.18 to 23.43 counts give the axis 1 to 32 that the log-scale test relies on. The
// one installed curve has c1 = 4, which gives 4·0.24 = 0.96 points per count.
PlotSeries sampleSeries() {
  PlotReport report;
  report.pointer = "Precision on";
  report.slider = 0.6875;
  report.pollingHz = 1000;
  report.points = {{1.18, 0.4394, 215}, {5.23, 0.63, 40}, {23.43, 1.3311, 12}};
  Acceleration installed;
  installed.kind = Acceleration::Kind::installedCurves;
  installed.curves[0] = {0.0, 100, 4.0, 0, 0, 0};  // flat at 0.96 points a count
  installed.count = 1;
  return plotSeries(report, installed);
}

// Sums the absolute red, green and blue differences and ignores alpha. A sum above 0.3 counts as a
// visible difference.
bool differ(Rgba a, Rgba b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.3;
}

TEST(MeasurementPlot, MeasuredPointsAndCurvesStandOutOfTheBackground) {
  const MeasurementPlot plot(sampleSeries());
  CairoGraphicsContext g({MeasurementPlot::kWidth, MeasurementPlot::kHeight},
                         MeasurementPlot::kScale, Appearance::light);
  plot.draw(g);
  // Four points in from the top-right corner, where nothing is drawn, so this pixel is the plain
  // background.
  const Rgba background = g.pixelAt({MeasurementPlot::kWidth - 4, 4});
  for (const MeasuredPoint& p : sampleSeries().report.points) {
    SCOPED_TRACE(p.countsPerReport);
    // Maps a counts-per-report and gain pair into the plot's coordinates; each dot must land
    // inside the plot area.
    const platform::Point at = plot.position(p.countsPerReport, p.pointsPerCount);
    EXPECT_TRUE(plot.area().contains(at));
    // The dot's orange: much red, little blue.
    const Rgba dot = g.pixelAt(at);
    EXPECT_TRUE(differ(dot, background));
    EXPECT_GT(dot.red, 0.8);
    EXPECT_LT(dot.blue, 0.3);
  }
  // The installed curve, flat at 0.96, crosses the middle of the axis in the accent colour.
  const Rgba curve = g.pixelAt(plot.position(12, 0.96));
  EXPECT_GT(curve.blue, 0.8);
  EXPECT_LT(curve.red, 0.3);
  // Where nothing is drawn the plot is the background.
  EXPECT_FALSE(differ(g.pixelAt(plot.position(12, 0.2)), background));
}

TEST(MeasurementPlot, LogScaleDoublingsAreEvenlySpaced) {
  const MeasurementPlot plot(sampleSeries());
  // On a log axis, the step from 1 to 2 and the step from 2 to 4 must have the same width.
  const double x1 = plot.position(1, 0).x, x2 = plot.position(2, 0).x, x4 = plot.position(4, 0).x;
  EXPECT_NEAR(x2 - x1, x4 - x2, 1e-9);
  EXPECT_NEAR(plot.position(1, 0).x, plot.area().x, 1e-9);
  EXPECT_NEAR(plot.position(32, 0).x, plot.area().maxX(), 1e-9);
  // A gain of 0 maps to the plot area's y edge.
  EXPECT_NEAR(plot.position(1, 0).y, plot.area().y, 1e-9);
}

TEST(MeasurementPlot, WritesAPngOfThePlotsSizeInLightAndDark) {
  testutil::TempFolder folder;
  const MeasurementPlot plot(sampleSeries());
  std::string why;
  ASSERT_TRUE(plot.writePng(folder.file("light.png"), Appearance::light, why)) << why;
  ASSERT_TRUE(plot.writePng(folder.file("dark.png"), Appearance::dark, why)) << why;
  auto read = [&](const char* name) {
    std::ifstream in(folder.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string light = read("light.png"), dark = read("dark.png");
  // A PNG needs its 8-byte signature, then the IHDR chunk's length and type, before the width at
  // byte 16 and the height at byte 20.
  ASSERT_GT(light.size(), 24u);
  EXPECT_EQ(light.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto be32 = [](const std::string& s, std::size_t at) {
    return (unsigned(static_cast<unsigned char>(s[at])) << 24) |
           (unsigned(static_cast<unsigned char>(s[at + 1])) << 16) |
           (unsigned(static_cast<unsigned char>(s[at + 2])) << 8) |
           unsigned(static_cast<unsigned char>(s[at + 3]));
  };
  // The written pixel size is the logical size multiplied by kScale.
  EXPECT_EQ(be32(light, 16), unsigned(MeasurementPlot::kWidth * MeasurementPlot::kScale));
  EXPECT_EQ(be32(light, 20), unsigned(MeasurementPlot::kHeight * MeasurementPlot::kScale));
  EXPECT_NE(light, dark);

  // The dark background is dark, the light one light.
  CairoGraphicsContext l({MeasurementPlot::kWidth, MeasurementPlot::kHeight}, 1, Appearance::light);
  CairoGraphicsContext d({MeasurementPlot::kWidth, MeasurementPlot::kHeight}, 1, Appearance::dark);
  plot.draw(l);
  plot.draw(d);
  EXPECT_GT(l.pixelAt({MeasurementPlot::kWidth - 4, 4}).red, 0.9);
  EXPECT_LT(d.pixelAt({MeasurementPlot::kWidth - 4, 4}).red, 0.2);
}

TEST(MeasurementPlot, APictureNeverGoesThroughALink) {
  testutil::TempFolder folder;
  // plot.png is made a link to elsewhere.png, which does not exist yet; a write that followed the
  // link would create it.
  std::filesystem::create_symlink(folder.file("elsewhere.png"), folder.file("plot.png"));
  std::string why;
  EXPECT_FALSE(
      MeasurementPlot(sampleSeries()).writePng(folder.file("plot.png"), Appearance::light, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere.png")));
}

}  // namespace
}  // namespace tollwick::sim
