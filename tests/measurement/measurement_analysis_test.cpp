#include "measurement/measurement_analysis.h"

#include <gtest/gtest.h>

#include <locale>
#include <nlohmann/json.hpp>

namespace tollwick {
namespace {

using nlohmann::json;

// A window of 0.05 s at `rate` counts a second with `perReport` counts a
// report and the given gains.
Sample windowAt(double rate, double gain = 0.5, double cursorGain = 0.5, double perReport = 2,
                std::int64_t phase = 1) {
  const double counts = rate * 0.05;
  return {0.05, counts, counts / perReport, counts * gain, counts * cursorGain, phase};
}

MeasurementContext context() {
  return {"2026-12-16T00:00:40Z", "Version 15.2", 0.6875,
          platform::ScreenInfo{"Built-in", 1512, 982, 2}};
}

TEST(Median, TakesTheUpperMiddleAndZeroForNone) {
  struct Case {
    std::vector<double> values;
    double median;
  } cases[] = {{{1, 2, 3, 4}, 3}, {{}, 0}, {{5}, 5}, {{9, 1, 5}, 5}, {{4, 3, 2, 1}, 3}};
  for (const auto& c : cases) EXPECT_EQ(median(c.values), c.median);
}

TEST(AnalyzeWindows, BinsTakeTheirLowerEdgeAndNeedFiveWindows) {
  struct Case {
    double rate;
    int windows;
    std::optional<double> binRate;  // none: no curve point
  } cases[] = {
      {400, 5, 400},      // exactly on an edge: the bin above
      {399.9, 5, 399.9},  // just below: the bin under it
      {1000, 4, {}},      // four windows make no point
      {199.9, 9, {}},     // under the first edge
      {160000, 9, {}},    // at the last edge and above
      {159999, 5, 159999},
  };
  for (const auto& c : cases) {
    std::vector<Sample> windows(std::size_t(c.windows), windowAt(c.rate));
    json report = analyzeWindows(windows, "Precision on", context());
    EXPECT_EQ(report["samples"], c.windows) << c.rate;
    if (!c.binRate) {
      EXPECT_TRUE(report["curve"].empty()) << c.rate;
      continue;
    }
    ASSERT_EQ(report["curve"].size(), 1u) << c.rate;
    EXPECT_EQ(report["curve"][0]["windows"], c.windows);
    EXPECT_EQ(report["curve"][0]["countsPerSecond"].get<double>(), std::round(*c.binRate));
  }
  // 399.9 and 400 land in different bins.
  std::vector<Sample> both(5, windowAt(399.9));
  both.insert(both.end(), 5, windowAt(400));
  EXPECT_EQ(analyzeWindows(both, "x", context())["curve"].size(), 2u);
}

TEST(AnalyzeWindows, MediansQuartileAndPollingFigures) {
  std::vector<Sample> windows;
  for (int i = 0; i < 8; ++i)  // cursor gains 0.1 ... 0.8, gains 1.0 ... 1.7
    windows.push_back(windowAt(1000 + i, 1.0 + i / 10.0, 0.1 * (i + 1), 1.25));
  json point = analyzeWindows(windows, "x", context())["curve"][0];
  EXPECT_DOUBLE_EQ(point["cursorPointsPerCount"].get<double>(), 0.7);  // index 6 of 8
  EXPECT_DOUBLE_EQ(point["pointsPerCount"].get<double>(), 1.4);        // index 4
  EXPECT_DOUBLE_EQ(point["countsPerReport"].get<double>(), 1.25);
  EXPECT_DOUBLE_EQ(point["countsPerSecond"].get<double>(), 1004);

  // Ten windows with report rates 100 ... 1000: pollingHz is the largest.
  std::vector<Sample> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back({0.05, 40, 5.0 * i, 20, 20, 2});
  json report = analyzeWindows(ten, "x", context());
  EXPECT_DOUBLE_EQ(report["pollingHz"].get<double>(), 1000);
  EXPECT_DOUBLE_EQ(report["pollingHzMedian"].get<double>(), 600);
}

// Data that separates the alternatives: skewed rates (median, not mean), a
// median of 1000.5 (halves away from zero, not to even), 5-decimal gains (4
// places, not 2), twenty report rates (the 90th percentile, not the maximum).
TEST(AnalyzeWindows, SkewedDataSeparatesMedianMeanAndRoundings) {
  // Seconds of 1/16 keep every rate exact.
  auto exact = [](double rate, double gain, double reports) {
    const double counts = rate * 0.0625;
    return Sample{0.0625, counts, reports, counts * gain, counts * 0.5, 1};
  };
  std::vector<Sample> windows{exact(1000, 1.23456, 4),   exact(1000.5, 1.23456, 4),
                              exact(1000.5, 1.23456, 4), exact(1400, 0.2, 4),
                              exact(1450, 0.2, 4),       exact(1000.5, 1.23456, 4)};
  json point = analyzeWindows(windows, "x", context())["curve"][0];
  EXPECT_EQ(point["countsPerSecond"].get<double>(), 1001);  // median 1000.5; mean 1142
  EXPECT_EQ(point["pointsPerCount"].get<double>(), 1.2346);
  EXPECT_EQ(point["windows"], 6);

  std::vector<Sample> halves(5, exact(1000.5, 1, 4));
  json report = analyzeWindows(halves, "x", context());
  EXPECT_EQ(report["curve"][0]["countsPerSecond"].get<double>(), 1001);
  EXPECT_EQ(report["pollingHz"].get<double>(), 64);                       // 4 reports in 1/16 s
  EXPECT_EQ(report["curve"][0]["countsPerReport"].get<double>(), 15.63);  // of 15.6328125
  EXPECT_EQ(roundTo(2.5, 0), 3);
  EXPECT_EQ(roundTo(-2.5, 0), -3);
  EXPECT_EQ(roundTo(0.125, 2), 0.13);

  // Twenty report rates 50 ... 1000: index 18 is 950, the largest 1000.
  std::vector<Sample> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back({0.0625, 40, 3.125 * i, 20, 20, 2});
  report = analyzeWindows(twenty, "x", context());
  EXPECT_EQ(report["pollingHz"].get<double>(), 950);
  EXPECT_EQ(report["pollingHzMedian"].get<double>(), 550);  // index 10
}

TEST(AnalyzeWindows, TheReportCarriesTheContextInItsPlaces) {
  json report = analyzeWindows({}, "Precision off", context());
  EXPECT_EQ(report["display"], json({{"name", "Built-in"}, {"points", {1512, 982}}, {"scale", 2}}));
  EXPECT_EQ(report["trackingSpeedSlider"].get<double>(), 0.6875);
  EXPECT_EQ(report["macOS"], "Version 15.2");
  EXPECT_EQ(report["pointer"], "Precision off");
}

TEST(AnalyzeWindows, NoWindowsAndNoScreen) {
  MeasurementContext noScreen = context();
  noScreen.screen.reset();
  json report = analyzeWindows({}, "Motion off", noScreen);
  EXPECT_TRUE(report["curve"].is_array() && report["curve"].empty());
  EXPECT_EQ(report["samples"], 0);
  EXPECT_EQ(report["pollingHz"], 0);
  EXPECT_EQ(report["pollingHzMedian"], 0);
  EXPECT_EQ(report["display"], json({{"name", "?"}, {"points", {0, 0}}, {"scale", 0}}));
  EXPECT_EQ(report["pointer"], "Motion off");
  EXPECT_EQ(report["measuredAt"], "2026-12-16T00:00:40Z");
  EXPECT_EQ(measurementStem("Motion off", report), "mac-motion-off-0hz");
  EXPECT_EQ(measurementCsv({}),
            "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,"
            "reportsPerSecond,phase\n");
}

TEST(MeasurementStem, KeepsLettersAndBlanksOnly) {
  json hz1000 = {{"pollingHz", 1000.0}};
  struct Case {
    std::string mode;
    std::string stem;
  } cases[] = {
      {"Precision on", "mac-precision-on-1000hz"},
      {"Precision off", "mac-precision-off-1000hz"},
      {"Mode 2x, fast!", "mac-mode-x-fast-1000hz"},
      {"123", "mac--1000hz"},
      {"", "mac--1000hz"},
      {"Größe Ärger", "mac-größe-ärger-1000hz"},
      {"Δρόμος", "mac-δρόμος-1000hz"},
      {std::string("bad\xff\xfe") + "byte", "mac-badbyte-1000hz"},
  };
  for (const auto& c : cases) EXPECT_EQ(measurementStem(c.mode, hz1000), c.stem) << c.mode;
  EXPECT_EQ(measurementStem("Precision on", json{{"pollingHz", 0}}), "mac-precision-on-0hz");
}

TEST(MeasurementCsv, OneLinePerWindowInOrder) {
  std::vector<Sample> windows{{0.04, 80, 40, 30, 31, 1}, {0.05, 10, 4, 7.5, 2.5, 3}};
  EXPECT_EQ(measurementCsv(windows),
            "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,"
            "reportsPerSecond,phase\n"
            "2000,0.3750,0.3875,2.000,1000,1\n"
            "200,0.7500,0.2500,2.500,80,3\n");
}

// Fixed places round as printf does, on the exact binary value: 0.03125 is a
// tie, and goes to the even digit.
TEST(MeasurementCsv, RoundsTiesToEvenAsPrintfDoes) {
  std::vector<Sample> windows{{0.04, 16, 128, 0.5, 0.5, 2}};
  EXPECT_EQ(measurementCsv(windows),
            "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,"
            "reportsPerSecond,phase\n"
            "400,0.0312,0.0312,0.125,3200,2\n");
}

// A comma for a decimal point in the global locale changes nothing.
TEST(MeasurementCsv, TheGlobalLocaleDoesNotReachTheFigures) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
  };
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
  const std::string csv = measurementCsv({{0.04, 80, 40, 30, 31, 1}});
  std::locale::global(before);
  EXPECT_EQ(csv,
            "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,"
            "reportsPerSecond,phase\n"
            "2000,0.3750,0.3875,2.000,1000,1\n");
}

TEST(IsoDate, UtcWithSecondsAndZ) {
  EXPECT_EQ(isoDate(1741944413.7), "2025-03-14T09:26:53Z");
}

}  // namespace
}  // namespace tollwick
