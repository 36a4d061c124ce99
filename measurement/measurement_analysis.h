// A measurement's windows reduced to a gain curve in 17 speed bins, and the
// two files it leaves in Downloads/mouse-curve-mac: a JSON summary and a CSV
// table with one line per window. Main thread.
#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measurement/movement_collector.h"
#include "platform/platform.h"

namespace tollwick {

using Sample = MovementCollector::Sample;

// Counts a second: bin i takes edge i <= rate < edge i+1.
inline constexpr std::array<double, 18> rateBinEdges{200,   400,   700,   1000,  1500,   2200,
                                                     3200,  4500,  6500,  9000,  13000,  18000,
                                                     26000, 37000, 52000, 75000, 110000, 160000};

// What the report says about the machine, gathered apart from the windows.
struct MeasurementContext {
  std::string measuredAt;  // ISO 8601, UTC
  std::string macOS;
  double trackingSpeedSlider = 0;
  std::optional<platform::ScreenInfo> screen;
};

// Sorted ascending, the element at index ⌊n/2⌋; 0 for none.
double median(std::vector<double> values);
// Nearest, halves away from zero, at `decimals` places.
double roundTo(double value, int decimals);

// The report, from the windows alone and the context.
nlohmann::json analyzeWindows(const std::vector<Sample>& windows, const std::string& mode,
                              const MeasurementContext& context);
// The report, with the context read from the system now.
nlohmann::json analyzeMeasurement(const std::vector<Sample>& windows, const std::string& mode,
                                  platform::Platform& os);

// "mac-" + the mode's letters and blanks, lower case, blanks as "-", + "-" +
// the report's "pollingHz" + "hz".
std::string measurementStem(const std::string& mode, const nlohmann::json& report);
std::string measurementCsv(const std::vector<Sample>& windows);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string isoDate(double wallSeconds);

// The folder both files go into: Downloads/mouse-curve-mac in the home folder.
std::string measurementFolder(platform::Platform& os);

// Writes both files and the two log lines; returns (saved, stem).
std::pair<bool, std::string> saveMeasurement(const std::vector<Sample>& windows,
                                             const std::string& mode, platform::Platform& os,
                                             platform::Logger& logger);

}  // namespace tollwick
