// A picture of a pointer measurement: points per count against counts a
// report on a log scale, the measured points with their window counts, the
// installed curve and the system's own curve, with axes and a legend, in
// the light or dark appearance. Main thread (it draws with cairo and pango).
#pragma once

#include <string>

#include "platform/ui.h"
#include "sim/ui/measurement_plot_series.h"

namespace tollwick::sim {

class MeasurementPlot {
 public:
  static constexpr double kWidth = 720;  // points
  static constexpr double kHeight = 450;
  static constexpr double kScale = 2;  // pixels a point

  explicit MeasurementPlot(PlotSeries series) : series_(std::move(series)) {}

  // Where a value lands in the picture, in points from its lower left.
  platform::Point position(double countsPerReport, double pointsPerCount) const;
  // The plotting area inside the axes.
  platform::Rect area() const;

  void draw(platform::GraphicsContext& g) const;
  // Draws and writes the PNG whole or not at all; false with why.
  bool writePng(const std::string& path, platform::Appearance appearance, std::string& why) const;

 private:
  PlotSeries series_;
};

}  // namespace tollwick::sim
