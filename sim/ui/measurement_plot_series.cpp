/*
 * Turns the JSON text of a measurement report into a checked PlotReport, and that report into a
 * PlotSeries with axis ranges and sampled curves. readPlotReport screens size and nesting before
 * parsing, then checks field by field, stopping at the first bad one with a one-line reason.
 * plotSeries sizes a power-of-two counts axis around the points and samples reportGain at the
 * report's slider for the default Acceleration and for the optional installed one. It then picks a
 * gain axis of round steps that covers every point and curve.
 */
#include "sim/ui/measurement_plot_series.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tollwick::sim {

using nlohmann::json;

namespace {

// A report nests three deep (object, curve list, point); a little room above.
constexpr int kMaxDepth = 8;
// Bounds on values taken from the file; kEdgeRoom widens the counts range by 5% at each end.
constexpr std::size_t kMaxPointerLabel = 200;
constexpr double kMinPlotCounts = 0.01;
constexpr double kMaxPlotGain = 1000;
constexpr double kMaxWindows = 1e12;
constexpr double kEdgeRoom = 1.05;

// Deepest nesting of arrays and objects, strings skipped; stops counting
// once past limit, so the parser never meets a deeper document.
int nestingDepth(std::string_view text, int limit) {
  // Only brackets outside strings are counted. Inside a string a backslash makes the next
  // character inert, so an escaped quote does not end it, and the scan stops as soon as the limit
  // is passed.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::optional<double> finiteNumber(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// 1, 2, 2.5 or 5 times a power of ten, at least v.
double niceStep(double v) {
  // Zero, negative, NaN and infinite input all fall back to 1.
  if (!(v > 0) || !std::isfinite(v)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(v)));
  // For v = 0.252, power is 0.1: 0.1, 0.2 and 0.25 fall short, so 0.5 is returned. The 1e-12 slack
  // lets a v just above 0.25 from float error still get 0.25.
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= v * (1 - 1e-12)) return m * power;
  return 10 * power;
}

}  // namespace

std::optional<PlotReport> readPlotReport(std::string_view text, std::string& why) {
  // Size is checked first, so oversized input is never scanned or parsed.
  if (text.size() > kMaxReportBytes) {
    why = "it is larger than a measurement file (" + std::to_string(kMaxReportBytes) + " bytes)";
    return std::nullopt;
  }
  if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
    why = "it nests deeper than a measurement file";
    return std::nullopt;
  }
  // With exceptions off the parser returns a discarded value for malformed text instead of
  // throwing.
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    why = "it is not JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    why = "it is not a JSON object";
    return std::nullopt;
  }
  PlotReport report;
  auto pointer = root.find("pointer");
  // The label must be a string of at most 200 bytes with no control characters or DEL; bytes of
  // 0x80 and above pass, so UTF-8 text is kept.
  if (pointer == root.end() || !pointer->is_string() ||
      pointer->get_ref<const std::string&>().size() > kMaxPointerLabel ||
      std::any_of(pointer->get_ref<const std::string&>().begin(),
                  pointer->get_ref<const std::string&>().end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    why = "\"pointer\" is not a mode label";
    return std::nullopt;
  }
  report.pointer = pointer->get<std::string>();
  auto slider = finiteNumber(root, "trackingSpeedSlider");
  if (!slider) {
    why = "\"trackingSpeedSlider\" is not a finite number";
    return std::nullopt;
  }
  report.slider = *slider;
  // pollingHz is optional. If it is missing, not a number or outside 0 to 1e6, it stays unset
  // without failing the read; a kept value is rounded to a whole number.
  if (auto hz = finiteNumber(root, "pollingHz"); hz && *hz >= 0 && *hz <= 1e6)
    report.pollingHz = std::llround(*hz);
  auto curve = root.find("curve");
  if (curve == root.end() || !curve->is_array()) {
    why = "\"curve\" is not a list of curve points";
    return std::nullopt;
  }
  if (curve->size() > kMaxPlotPoints) {
    why = "\"curve\" holds more than " + std::to_string(kMaxPlotPoints) + " points";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < curve->size(); ++i) {
    const json& p = (*curve)[i];
    // Points are named by their 1-based position in reasons.
    const std::string where = "curve point " + std::to_string(i + 1) + ": ";
    if (!p.is_object()) {
      why = where + "not an object";
      return std::nullopt;
    }
    auto counts = finiteNumber(p, "countsPerReport");
    if (!counts || *counts < kMinPlotCounts || *counts > kMaxPlotCounts) {
      why = where + "\"countsPerReport\" is not a number from 0.01 to 10000";
      return std::nullopt;
    }
    auto gain = finiteNumber(p, "pointsPerCount");
    if (!gain || *gain < 0 || *gain > kMaxPlotGain) {
      why = where + "\"pointsPerCount\" is not a number from 0 to 1000";
      return std::nullopt;
    }
    auto windows = finiteNumber(p, "windows");
    // The whole-number test is made on the double, and the upper bound keeps the cast to long long
    // in range.
    if (!windows || *windows < 1 || *windows > kMaxWindows || std::floor(*windows) != *windows) {
      why = where + "\"windows\" is not a whole number above 0";
      return std::nullopt;
    }
    report.points.push_back({*counts, *gain, static_cast<long long>(*windows)});
  }
  return report;
}

PlotSeries plotSeries(const PlotReport& report, const std::optional<Acceleration>& installed) {
  PlotSeries s;
  s.report = report;
  // With no points the axis keeps its 1 to 64 defaults.
  if (!report.points.empty()) {
    double lo = report.points.front().countsPerReport, hi = lo;
    for (const MeasuredPoint& p : report.points) {
      lo = std::min(lo, p.countsPerReport);
      hi = std::max(hi, p.countsPerReport);
    }
    // A little room at both ends, so no point sits on an edge.
    s.minCounts = std::exp2(std::floor(std::log2(lo / kEdgeRoom)));
    s.maxCounts = std::exp2(std::ceil(std::log2(hi * kEdgeRoom)));
    // At least two doublings wide, so a single point sits inside the axis.
    s.maxCounts = std::max(s.maxCounts, s.minCounts * 4);
  }
  const Acceleration systemOwn;  // no curves installed: the system's own
  const double span = std::log2(s.maxCounts / s.minCounts);
  // Samples are evenly spaced in log2 at i/120 of the span, so the first is minCounts and the last
  // is maxCounts.
  for (int i = 0; i < kCurveSamples; ++i) {
    const double counts = s.minCounts * std::exp2(span * i / (kCurveSamples - 1));
    s.system.push_back({counts, reportGain(systemOwn, report.slider, counts)});
    if (installed) s.installed.push_back({counts, reportGain(*installed, report.slider, counts)});
  }
  for (const MeasuredPoint& p : report.points) {
    s.systemAtPoints.push_back(reportGain(systemOwn, report.slider, p.countsPerReport));
    if (installed)
      s.installedAtPoints.push_back(reportGain(*installed, report.slider, p.countsPerReport));
  }
  double top = 0;
  for (const MeasuredPoint& p : report.points) top = std::max(top, p.pointsPerCount);
  for (const auto* list : {&s.installed, &s.system})
    for (const CurveSample& c : *list) top = std::max(top, c.pointsPerCount);
  // The 0.1 floor keeps an all-zero plot off a zero-height axis. For top = 1.2, 1.26/5 = 0.252
  // gives a step of 0.5, and maxGain is ceil(2.52)·0.5 = 1.5, three steps.
  const double step = niceStep(std::max(top, 0.1) * 1.05 / 5);
  s.gainStep = step;
  s.maxGain = std::ceil(std::max(top, 0.1) * 1.05 / step) * step;
  return s;
}

}  // namespace tollwick::sim
