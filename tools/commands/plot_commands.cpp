// A measurement file as a picture: its measured gain beside the curve
// Tollwick installs for its mode and the system's own curve, as the
// session's pointer model computes them at the file's slider.
#include <cstdio>

#include "app/pointer_curves.h"
#include "sim/files/safe_file.h"
#include "sim/session.h"
#include "sim/ui/measurement_plot.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

constexpr const char* kUsage = "usage: plot FILE.json --png OUT [--dark]";

// A measurement file: relative names under the session's Downloads (as
// `downloads` lists them), absolute paths as given. Either way never through
// a link at the name, never waiting on a FIFO, never more than a report's size.
ReadFile readMeasurementFile(Session& s, const std::string& name) {
  if (!name.empty() && name.front() == '/') return readRegular(name, kMaxReportBytes);
  return readInside(s.folder().downloads, name, kMaxReportBytes);
}

// What the mouse's service holds while Tollwick runs in the report's mode,
// with the session's tuning settings now; none for a mode that installs no
// curves.
std::optional<Acceleration> installedFor(Session& s, const std::string& mode) {
  if (mode != "Precision on" && mode != "Precision off") return std::nullopt;
  const platform::Dict service{
      {"UserPointerAccelCurvesKey", installedCurves(mode == "Precision on", s.defaults)}};
  return readAcceleration(service);
}

CommandResult plot(Session& s, const Args& all) {
  const bool dark = hasFlag(all, "--dark");
  const Args a = withoutFlag(all, "--dark");
  if (a.size() != 4 || a[2] != "--png") return malformed(kUsage);
  auto out = pictureFile(s, a[3]);
  if (!out) return notAPictureName(s, a[3]);
  const std::string& name = a[1];
  ReadFile file = readMeasurementFile(s, name);
  switch (file.status) {
    case ReadFile::Status::ok:
      break;
    case ReadFile::Status::missing:
      return fail(1, name.front() == '/' ? "no measurement file '" + name + "'"
                                         : "no measurement file '" + name + "' in Downloads");
    case ReadFile::Status::tooLarge:
      return fail(1, "'" + name + "' is too large for a measurement file");
    case ReadFile::Status::refused:
      return fail(1, "not reading '" + name + "': " + file.why);
    default:
      return fail(1, "cannot read '" + name + "': " + file.why);
  }
  std::string why;
  auto report = readPlotReport(file.bytes, why);
  if (!report) return fail(1, "'" + name + "' is not a measurement file: " + why);
  const PlotSeries series = plotSeries(*report, installedFor(s, report->pointer));
  const MeasurementPlot picture(series);
  if (!picture.writePng(*out, dark ? platform::Appearance::dark : platform::Appearance::light, why))
    return fail(1, why);

  char line[160];
  std::snprintf(line, sizeof line, "plot of %s: %zu measured points, slider %g, drawn into ",
                report->pointer.c_str(), report->points.size(), report->slider);
  std::string text = line + *out + "\n";
  text += "counts a report  measured  windows  installed  macOS\n";
  for (std::size_t i = 0; i < report->points.size(); ++i) {
    const MeasuredPoint& p = report->points[i];
    char installed[32] = "-";
    if (!series.installedAtPoints.empty())
      std::snprintf(installed, sizeof installed, "%.4f", series.installedAtPoints[i]);
    std::snprintf(line, sizeof line, "%15.2f  %8.4f  %7lld  %9s  %.4f\n", p.countsPerReport,
                  p.pointsPerCount, p.windows, installed, series.systemAtPoints[i]);
    text += line;
  }
  return done(text);
}

}  // namespace

void addPlotCommands(CommandTable& table) {
  // Reads a file and the settings and draws a picture: nothing saved changes.
  table["plot"] = {.run = plot,
                   .usage = "plot FILE.json --png OUT [--dark]",
                   .summary = "a measurement drawn beside the installed and the system's curves",
                   .inspects = always};
}

}  // namespace tollwick::tools
