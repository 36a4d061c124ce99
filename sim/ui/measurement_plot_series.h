// What a plot of a pointer measurement shows, computed without drawing: the
// measured curve points of a report, and the gain the system's pointer model
// gives at the report's slider, once for the curves Tollwick installed and
// once for the system's own curves. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/hid/pointer_model.h"

namespace tollwick::sim {

// One speed bin of the report.
struct MeasuredPoint {
  double countsPerReport = 0;
  double pointsPerCount = 0;
  long long windows = 0;
};

// The fields of a measurement report that a plot needs.
struct PlotReport {
  std::string pointer;  // the mode label, "Precision on"
  double slider = kDefaultSlider;
  std::optional<long long> pollingHz;
  std::vector<MeasuredPoint> points;
};

// The largest report file read, and the most curve points taken.
inline constexpr std::size_t kMaxReportBytes = 1 << 20;
inline constexpr std::size_t kMaxPlotPoints = 64;
// Counts a report a plot accepts: above 0, at most this.
inline constexpr double kMaxPlotCounts = 10000;

// The report in JSON text; none with the reason in why (one line) when it is
// not JSON, nests deeper than a report does, or lacks a field or holds one
// of the wrong type or out of range.
std::optional<PlotReport> readPlotReport(std::string_view json, std::string& why);

struct CurveSample {
  double countsPerReport = 0;
  double pointsPerCount = 0;
};

struct PlotSeries {
  PlotReport report;
  // Counts a report at the axis' ends: powers of two around the points.
  double minCounts = 1;
  double maxCounts = 64;
  // Points per count at the axis' top (a whole number of steps); the bottom is 0.
  double maxGain = 1;
  double gainStep = 0.2;
  std::vector<CurveSample> installed;  // empty: no curves were installed
  std::vector<CurveSample> system;
  // At each measured point's counts a report, in the points' order.
  std::vector<double> installedAtPoints;  // empty with no installed curves
  std::vector<double> systemAtPoints;
};

// Samples along the axis for each curve.
inline constexpr int kCurveSamples = 121;

// installed: what the service holds while Tollwick's curves are installed,
// none when the report's mode installs none.
PlotSeries plotSeries(const PlotReport& report, const std::optional<Acceleration>& installed);

}  // namespace tollwick::sim
