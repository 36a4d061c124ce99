/*
 * Draws one measurement plot through the platform graphics interface and saves it as a PNG. area
 * fixes the plotting rectangle inside fixed margins. position maps a counts-a-report and
 * points-per-count pair into that rectangle, with log2 across and linear from the bottom up. draw
 * paints the background, title, grid, clipped curves and dots, window-count labels and legend in
 * that order, so each later layer covers the earlier ones. writePng renders into a fresh cairo
 * context at kScale and hands back failures with the path in the message.
 */
#include "sim/ui/measurement_plot.h"

#include <cmath>
#include <cstdio>

#include "sim/ui/cairo_graphics_context.h"

namespace tollwick::sim {

using platform::Color;
using platform::ColorRole;
using platform::Font;
using platform::Path;
using platform::Point;
using platform::Rect;
using platform::TextAlignment;

namespace {

// Margins in points around the plotting area: in the 720 by 450 picture the area is 624 wide and
// 342 high, starting 72 from the left and 52 from the bottom.
constexpr double kLeft = 72, kRight = 24, kBottom = 52, kTop = 56;
constexpr double kDotRadius = 4.5;
// Only the x tick labels are thinned to about this many; every grid line is still drawn.
constexpr int kMaxTickLabels = 12;
// Placements tried for one window-count label; if all of them overlap, the frame from the last try
// is kept.
constexpr int kLabelTries = 8;

// Visible on both the light and the dark background.
Color measuredColor() {
  return Color::rgb(0.96, 0.50, 0.05);
}
Color systemColor() {
  return Color::rgb(0.20, 0.68, 0.35);
}

// snprintf truncates output longer than the 64-byte buffer instead of writing past it.
std::string number(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

Rect MeasurementPlot::area() const {
  return {kLeft, kBottom, kWidth - kLeft - kRight, kHeight - kBottom - kTop};
}

// x is the fraction of the doublings above minCounts, so with minCounts 1 and maxCounts 64 (span
// 6) a value of 8 lands halfway across. y runs linearly from 0 at the area's bottom to maxGain at
// its top, and values outside the series range land outside the area.
Point MeasurementPlot::position(double countsPerReport, double pointsPerCount) const {
  const Rect a = area();
  const double span = std::log2(series_.maxCounts / series_.minCounts);
  const double x = a.x + a.width * std::log2(countsPerReport / series_.minCounts) / span;
  const double y = a.y + a.height * pointsPerCount / series_.maxGain;
  return {x, y};
}

void MeasurementPlot::draw(platform::GraphicsContext& g) const {
  const Rect a = area();
  const Color label = Color::byRole(ColorRole::label);
  const Color secondary = Color::byRole(ColorRole::secondaryLabel);
  const Color grid = Color::byRole(ColorRole::separator);
  const Font small = Font::systemFont(11);
  // The whole picture is painted first, so nothing beneath shows through.
  g.fill(Path::rect({0, 0, kWidth, kHeight}), Color::byRole(ColorRole::controlBackground));

  std::string title = "Pointer measurement: " + series_.report.pointer;
  if (series_.report.pollingHz) title += ", " + std::to_string(*series_.report.pollingHz) + " Hz";
  title += ", slider " + number("%g", series_.report.slider);
  g.drawText(title, {0, kHeight - 34, kWidth, 24}, Font::boldSystemFont(15), label,
             TextAlignment::center);

  // Grid and tick labels: every power of two across, every step up.
  g.setLineWidth(1);
  // The axis ends are powers of two, so this log2 is a whole number up to float error, which the
  // rounding removes.
  const int doublings = int(std::lround(std::log2(series_.maxCounts / series_.minCounts)));
  // 6 doublings give every 1, so each line is labelled; 14 doublings give every 2, so only i = 0,
  // 2, 4 and so on are labelled.
  const int every = doublings / kMaxTickLabels + 1;
  for (int i = 0; i <= doublings; ++i) {
    const double counts = series_.minCounts * std::exp2(i);
    const double x = position(counts, 0).x;
    g.stroke(Path().moveTo({x, a.y}).lineTo({x, a.maxY()}), grid);
    if (i % every == 0)
      g.drawText(number("%g", counts), {x - 30, a.y - 22, 60, 18}, small, secondary,
                 TextAlignment::center);
  }
  // gainStep divides maxGain a whole number of times, so this is the step count; rounding absorbs
  // float error such as 5.9999.
  const int steps = int(std::lround(series_.maxGain / series_.gainStep));
  for (int i = 0; i <= steps; ++i) {
    const double gain = series_.gainStep * i;
    const double y = position(series_.minCounts, gain).y;
    g.stroke(Path().moveTo({a.x, y}).lineTo({a.maxX(), y}), grid);
    g.drawText(number("%g", gain), {a.x - 64, y - 8, 58, 16}, small, secondary,
               TextAlignment::right);
  }
  // The left and bottom axis lines are drawn over the grid.
  g.stroke(Path().moveTo({a.x, a.maxY()}).lineTo({a.x, a.y}).lineTo({a.maxX(), a.y}), secondary);
  // The x-axis title sits at the very bottom, under the tick labels, and the y-axis title sits
  // just above the area's top-left corner.
  g.drawText("counts a report (log scale)", {a.x, 6, a.width, 18}, Font::systemFont(12), label,
             TextAlignment::center);
  g.drawText("points per count", {8, a.maxY() + 4, 200, 18}, Font::systemFont(12), label,
             TextAlignment::left);

  // The curves, then the measured points on top.
  g.saveGState();
  // The clip cuts off curve segments and dots beyond the axis range; it is restored before the
  // labels so they can reach past the area.
  g.clipToRect(a);
  g.setLineWidth(2);
  auto line = [&](const std::vector<CurveSample>& samples, const Color& color) {
    if (samples.empty()) return;
    Path path;
    path.moveTo(position(samples.front().countsPerReport, samples.front().pointsPerCount));
    for (const CurveSample& c : samples) path.lineTo(position(c.countsPerReport, c.pointsPerCount));
    g.stroke(path, color);
  };
  // The system curve goes first and the installed curve over it; an empty installed list draws
  // nothing.
  line(series_.system, systemColor());
  line(series_.installed, Color::byRole(ColorRole::controlAccent));
  for (const MeasuredPoint& p : series_.report.points) {
    const Point at = position(p.countsPerReport, p.pointsPerCount);
    g.fill(Path::oval({at.x - kDotRadius, at.y - kDotRadius, 2 * kDotRadius, 2 * kDotRadius}),
           measuredColor());
  }
  g.restoreGState();
  // Each point's windows above or below it, wherever it does not cover an
  // earlier label: bins of nearly equal speed sit close on the axis.
  std::vector<Rect> placed;
  const Font tiny = Font::systemFont(10);
  for (const MeasuredPoint& p : series_.report.points) {
    const Point at = position(p.countsPerReport, p.pointsPerCount);
    const std::string text = std::to_string(p.windows);
    // The 4 points of padding keep the digits off the frame's edges in the overlap test.
    const double width = g.textSize(text, tiny).width + 4;
    Rect frame{at.x - width / 2, at.y + kDotRadius + 2, width, 13};
    // Tries alternate sides of the dot, stepping 13 further out every second try: try 0 just past
    // the dot on the larger-y side, try 1 on the smaller-y side, try 2 13 further out on the
    // larger side, and so on up to a lift of 39 at try 7.
    for (int attempt = 0; attempt < kLabelTries; ++attempt) {
      const double lift = 13 * (attempt / 2);
      frame.y = attempt % 2 == 0 ? at.y + kDotRadius + 2 + lift : at.y - kDotRadius - 15 - lift;
      bool covers = false;
      // Open-interval overlap: frames that only touch at an edge do not count as covering.
      for (const Rect& r : placed)
        covers = covers || (frame.x < r.maxX() && r.x < frame.maxX() && frame.y < r.maxY() &&
                            r.y < frame.maxY());
      if (!covers) break;
    }
    placed.push_back(frame);
    g.drawText(text, frame, tiny, secondary, TextAlignment::center);
  }

  // The legend, in the upper left of the area where the curves start low.
  struct Entry {
    std::string text;
    Color color;
    bool dot;
  };
  std::vector<Entry> entries;
  // There are always three entries: the measured dots, then either the installed curve or a note
  // that none is installed, then the system curve.
  entries.push_back({"measured, with its windows", measuredColor(), true});
  if (!series_.installed.empty())
    entries.push_back(
        {"Tollwick's curve as installed", Color::byRole(ColorRole::controlAccent), false});
  else
    entries.push_back({"no Tollwick curve installed", secondary, false});
  entries.push_back({"macOS' own curve", systemColor(), false});
  const double rowHeight = 18, boxWidth = 236;
  // With three rows of 18 plus 5 of padding at the top and bottom, the box is 64 high.
  const double boxHeight = rowHeight * double(entries.size()) + 10;
  const Rect box{a.x + 10, a.maxY() - 10 - boxHeight, boxWidth, boxHeight};
  g.fill(Path::roundedRect(box, 6, 6), Color::byRole(ColorRole::controlBackground).withAlpha(0.9));
  g.setLineWidth(1);
  g.stroke(Path::roundedRect(box, 6, 6), grid);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Rows count downward from the box's top, so entry 0 is the top row, centred 14 below the top
    // edge.
    const double y = box.maxY() - 5 - rowHeight * double(i) - rowHeight / 2;
    const Entry& e = entries[i];
    if (e.dot) {
      g.fill(Path::oval({box.x + 20 - kDotRadius, y - kDotRadius, 2 * kDotRadius, 2 * kDotRadius}),
             e.color);
    } else {
      // Width 2 matches the plotted curves; the box outline above used width 1.
      g.setLineWidth(2);
      g.stroke(Path().moveTo({box.x + 10, y}).lineTo({box.x + 30, y}), e.color);
    }
    g.drawText(e.text, {box.x + 38, y - 8, boxWidth - 44, 16}, small, label, TextAlignment::left);
  }
}

bool MeasurementPlot::writePng(const std::string& path, platform::Appearance appearance,
                               std::string& why) const {
  // At kScale 2 this is a 1440 by 900 pixel image.
  CairoGraphicsContext context({kWidth, kHeight}, kScale, appearance);
  draw(context);
  std::string reason;
  // why is written only on failure, with the path prefixed to the context's reason.
  if (context.writePng(path, &reason)) return true;
  why = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace tollwick::sim
