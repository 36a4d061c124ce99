/*
 * Parses measurement reports from JSON with readPlotReport and turns them into plot data with
 * plotSeries. readPlotReport either returns a report, or returns nothing and fills `why` with one
 * line that names the offending field or limit. plotSeries takes the parsed report and an optional
 * installed Acceleration. It picks a power-of-two counts axis around the points, samples the
 * system curve and any installed curve across it, and evaluates both at each measured point. It
 * also picks a gain axis in whole steps. The curves must agree with reportGain at the report's
 * slider.
 */
#include "sim/ui/measurement_plot_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tollwick::sim {
namespace {

// The two points are 1.18 and 23.43 counts per report, which sets the counts axis to 1 to 32 in
// the series test below. countsPerSecond and cursorPointsPerCount are present but never checked.
const char* kReport = R"({
  "curve": [
    {"countsPerReport": 1.18, "countsPerSecond": 1096.0, "cursorPointsPerCount": 0.44,
     "pointsPerCount": 0.4394, "windows": 215},
    {"countsPerReport": 23.43, "countsPerSecond": 23000, "cursorPointsPerCount": 1.3,
     "pointsPerCount": 1.3311, "windows": 12}
  ],
  "pointer": "Precision on",
  "pollingHz": 1000.0,
  "trackingSpeedSlider": 0.6875
})";

// Two curves a service could hold: gain c1 only, so P(u) = c1·u below the tangent.
Acceleration flatCurves(double c1) {
  Acceleration a;
  a.kind = Acceleration::Kind::installedCurves;
  // Both curves carry the same c1, so whatever the slider picks between them, the installed gain
  // stays c1·0.24; with c1 = 2 that is the 0.48 checked later.
  a.curves[0] = {0.0, 100, c1, 0, 0, 0};
  a.curves[1] = {3.0, 100, c1, 0, 0, 0};
  a.count = 2;
  return a;
}

// Points keep the order of the JSON "curve" list, and trackingSpeedSlider is read into `slider`.
TEST(PlotReport, ReadsTheFieldsAPlotNeeds) {
  std::string why;
  auto report = readPlotReport(kReport, why);
  ASSERT_TRUE(report) << why;
  EXPECT_EQ(report->pointer, "Precision on");
  EXPECT_DOUBLE_EQ(report->slider, 0.6875);
  EXPECT_EQ(report->pollingHz, 1000);
  ASSERT_EQ(report->points.size(), 2u);
  EXPECT_DOUBLE_EQ(report->points[1].countsPerReport, 23.43);
  EXPECT_DOUBLE_EQ(report->points[1].pointsPerCount, 1.3311);
  EXPECT_EQ(report->points[0].windows, 215);
}

TEST(PlotReport, RefusesWhatIsNotAReportWithOneLine) {
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // A valid pointer and slider shared by the later cases, so each of them fails only because of
  // the "curve" value appended after it.
  const std::string point = R"("pointer": "Precision on", "trackingSpeedSlider": 1, "curve": )";
  struct Case {
    std::string text;
    std::string reason;
  };
  // countsPerReport must be a positive number below some ceiling (0, -4, 1e6 and the string "NaN"
  // fail). pointsPerCount must be a non-negative number (-1 and null fail). windows must be a
  // positive whole number (0 and 2.5 fail). A pointer containing a newline is refused.
  const std::vector<Case> cases = {
      {"", "not JSON"},
      {"{\"curve\": [", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {deep, "nests deeper"},
      {R"({"pointer": "Precision on", "trackingSpeedSlider": 1e999, "curve": []})", ""},
      {std::string(kMaxReportBytes + 1, ' '), "larger than a measurement file"},
      {R"({"trackingSpeedSlider": 1, "curve": []})", "\"pointer\""},
      {R"({"pointer": 3, "trackingSpeedSlider": 1, "curve": []})", "\"pointer\""},
      {R"({"pointer": "a\nb", "trackingSpeedSlider": 1, "curve": []})", "\"pointer\""},
      {R"({"pointer": "Precision on", "curve": []})", "\"trackingSpeedSlider\""},
      {R"({"pointer": "Precision on", "trackingSpeedSlider": "0.5", "curve": []})",
       "\"trackingSpeedSlider\""},
      {"{" + point + "{}}", "\"curve\" is not a list"},
      {"{" + point + "[3]}", "curve point 1: not an object"},
      {"{" + point + R"([{"pointsPerCount": 1, "windows": 5}]})", "\"countsPerReport\""},
      {"{" + point + R"([{"countsPerReport": "NaN", "pointsPerCount": 1, "windows": 5}]})",
       "\"countsPerReport\""},
      {"{" + point + R"([{"countsPerReport": 0, "pointsPerCount": 1, "windows": 5}]})",
       "\"countsPerReport\""},
      {"{" + point + R"([{"countsPerReport": -4, "pointsPerCount": 1, "windows": 5}]})",
       "\"countsPerReport\""},
      {"{" + point + R"([{"countsPerReport": 1e6, "pointsPerCount": 1, "windows": 5}]})",
       "\"countsPerReport\""},
      {"{" + point + R"([{"countsPerReport": 2, "pointsPerCount": -1, "windows": 5}]})",
       "\"pointsPerCount\""},
      {"{" + point + R"([{"countsPerReport": 2, "pointsPerCount": null, "windows": 5}]})",
       "\"pointsPerCount\""},
      {"{" + point + R"([{"countsPerReport": 2, "pointsPerCount": 1, "windows": 0}]})",
       "\"windows\""},
      {"{" + point + R"([{"countsPerReport": 2, "pointsPerCount": 1, "windows": 2.5}]})",
       "\"windows\""},
  };
  for (const Case& c : cases) {
    // Trimmed to 120 characters so the case made of kMaxReportBytes + 1 spaces does not flood the
    // failure output.
    SCOPED_TRACE(c.text.substr(0, 120));
    std::string why;
    auto report = readPlotReport(c.text, why);
    EXPECT_FALSE(report);
    EXPECT_FALSE(why.empty());
    // A reason has to fit on one line; a newline anywhere in it fails the case.
    EXPECT_EQ(why.find('\n'), std::string::npos);
    // An empty fragment is found at position 0 of any string, so the 1e999 slider case only checks
    // that the report is refused with some reason.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Brackets inside a string do not count as nesting.
  std::string why;
  // The unknown key "a" is accepted next to the required keys, and its 50 unmatched brackets sit
  // inside a string value.
  EXPECT_TRUE(readPlotReport("{\"a\": \"" + std::string(50, '[') + "\", " + point + "[]}", why))
      << why;
}

TEST(PlotReport, TakesAtMostSixtyFourPoints) {
  auto withPoints = [](std::size_t n) {
    std::string text = R"({"pointer": "x", "trackingSpeedSlider": 1, "curve": [)";
    for (std::size_t i = 0; i < n; ++i)
      text += std::string(i ? "," : "") +
              R"({"countsPerReport": 2, "pointsPerCount": 1, "windows": 5})";
    return text + "]}";
  };
  std::string why;
  EXPECT_TRUE(readPlotReport(withPoints(kMaxPlotPoints), why));
  // One point past kMaxPlotPoints refuses the whole report instead of truncating it.
  EXPECT_FALSE(readPlotReport(withPoints(kMaxPlotPoints + 1), why));
  EXPECT_NE(why.find("more than 64"), std::string::npos);
}

TEST(PlotSeries, TheAxisSpansPowersOfTwoAroundThePoints) {
  std::string why;
  // The report's points, 1.18 and 23.43, round outward to the powers of two 1 and 32.
  auto series = plotSeries(*readPlotReport(kReport, why), std::nullopt);
  EXPECT_DOUBLE_EQ(series.minCounts, 1);
  EXPECT_DOUBLE_EQ(series.maxCounts, 32);
  ASSERT_EQ(series.system.size(), std::size_t(kCurveSamples));
  EXPECT_DOUBLE_EQ(series.system.front().countsPerReport, 1);
  // Near rather than equal, because the last sample is computed across the axis rather than set to
  // maxCounts.
  EXPECT_NEAR(series.system.back().countsPerReport, 32, 1e-9);
  // One point alone still sits inside an axis two doublings wide.
  PlotReport one;
  // Fields are countsPerReport, pointsPerCount and windows, in that order. A point of 4 counts
  // lies on a power of two, so the axis moves one doubling out on each side, to 2 and 8.
  one.points = {{4, 0.5, 5}};
  auto single = plotSeries(one, std::nullopt);
  EXPECT_DOUBLE_EQ(single.minCounts, 2);
  EXPECT_DOUBLE_EQ(single.maxCounts, 8);
  // A point on a power of two is not put on the axis' edge.
  one.points = {{1, 0.5, 5}, {64, 0.5, 5}};
  EXPECT_DOUBLE_EQ(plotSeries(one, std::nullopt).minCounts, 0.5);
  EXPECT_DOUBLE_EQ(plotSeries(one, std::nullopt).maxCounts, 128);
  // No points: the usual 1 to 64.
  auto none = plotSeries(PlotReport{}, std::nullopt);
  EXPECT_DOUBLE_EQ(none.minCounts, 1);
  EXPECT_DOUBLE_EQ(none.maxCounts, 64);
}

// A default-constructed Acceleration stands in for the system's own curves when the expected
// values are computed with reportGain.
TEST(PlotSeries, CurvesAreThePointerModelsGainAtTheReportsSlider) {
  PlotReport report;
  report.slider = 1.0;
  report.points = {{2, 0.9, 5}, {16, 1.1, 7}};
  const Acceleration installed = flatCurves(2.0);
  auto series = plotSeries(report, installed);
  ASSERT_EQ(series.installed.size(), std::size_t(kCurveSamples));
  // Linear below the tangent: P(u)/u·0.24 = c1·0.24 at every speed.
  for (const CurveSample& c : series.installed) EXPECT_NEAR(c.pointsPerCount, 0.48, 1e-12);
  ASSERT_EQ(series.installedAtPoints.size(), 2u);
  // The second measured point is at 16 counts, and the installed curve is flat, so the value there
  // is the same 0.48.
  EXPECT_NEAR(series.installedAtPoints[1], 0.48, 1e-12);
  // The system's own curve, through the same model at the same slider.
  const Acceleration own;
  // Every 20th sample is enough to show that the system curve follows the model along the whole
  // axis.
  for (std::size_t i = 0; i < series.system.size(); i += 20)
    EXPECT_DOUBLE_EQ(series.system[i].pointsPerCount,
                     reportGain(own, 1.0, series.system[i].countsPerReport));
  EXPECT_DOUBLE_EQ(series.systemAtPoints[0], reportGain(own, 1.0, 2));
  // Another slider gives the system's curve another height.
  report.slider = 3.0;
  // At 2 counts, the system gain at slider 3 must exceed the gain at slider 1.
  EXPECT_GT(plotSeries(report, installed).systemAtPoints[0], series.systemAtPoints[0]);
}

TEST(PlotSeries, NoInstalledCurvesDrawsNone) {
  PlotReport report;
  report.points = {{2, 0.9, 5}};
  auto series = plotSeries(report, std::nullopt);
  EXPECT_TRUE(series.installed.empty());
  EXPECT_TRUE(series.installedAtPoints.empty());
  // The system curve is always evaluated at each point, even when there are no installed curves.
  EXPECT_EQ(series.systemAtPoints.size(), 1u);
}

// The gain axis must reach above the measured 3.7 and every system sample, and split into between
// 4 and 12 equal gainStep steps.
TEST(PlotSeries, TheGainAxisHoldsEveryValueInWholeSteps) {
  PlotReport report;
  report.points = {{2, 3.7, 5}};
  auto series = plotSeries(report, flatCurves(1.0));
  EXPECT_GE(series.maxGain, 3.7);
  for (const CurveSample& c : series.system) EXPECT_LE(c.pointsPerCount, series.maxGain);
  const double steps = series.maxGain / series.gainStep;
  EXPECT_NEAR(steps, std::round(steps), 1e-9);
  EXPECT_GE(steps, 4);
  EXPECT_LE(steps, 12);
}

}  // namespace
}  // namespace tollwick::sim
