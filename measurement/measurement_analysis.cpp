/*
 * Turns a list of measured pointer windows into a JSON report and a CSV, and saves both under the
 * user's Downloads folder. Each Sample becomes a WindowFigures of per-window ratios.
 * analyzeWindows sorts these into the rate bins and takes medians and percentiles for each bin,
 * and analyzeMeasurement adds the machine context. saveMeasurement chains folder creation,
 * serialization and the paired file write, keeping the first error, and it always logs.
 */
#include "measurement/measurement_analysis.h"

#include <locale.h>
#include <wctype.h>
#ifdef __APPLE__
#include <xlocale.h>  // newlocale and the *_l calls: Darwin's locale.h lacks them
#endif

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/tracking_speed.h"

namespace tollwick {

using nlohmann::json;

namespace {

// Per-window ratios: counts a second, points per count, cursor travel per count, counts per report
// and reports a second.
struct WindowFigures {
  double rate, gain, cursorGain, countsPerReport, reportRate;
};

WindowFigures figuresOf(const Sample& w) {
  return {w.counts / w.seconds, w.points / w.counts, w.travelled / w.counts, w.counts / w.reports,
          w.reports / w.seconds};
}

double roundHalfAway(double x) {
  // For example, 2.5 rounds to 3 and -2.5 rounds to -3.
  return std::round(x);  // std::round rounds halves away from zero
}

json curvePoint(const std::vector<WindowFigures>& members) {
  std::vector<double> rates, gains, cursor, perReport;
  for (const auto& f : members) {
    rates.push_back(f.rate);
    gains.push_back(f.gain);
    cursor.push_back(f.cursorGain);
    perReport.push_back(f.countsPerReport);
  }
  // Only the cursor gains are sorted here; median sorts its own copies of the other three.
  std::sort(cursor.begin(), cursor.end());
  const std::size_t n = members.size();
  json point;
  point["countsPerReport"] = roundTo(median(perReport), 2);
  point["countsPerSecond"] = roundHalfAway(median(rates));
  // Upper quartile of the sorted cursor gains: with 5 windows, 3*5/4 = 3 picks the fourth
  // smallest.
  point["cursorPointsPerCount"] = roundTo(cursor[3 * n / 4], 4);
  point["pointsPerCount"] = roundTo(median(gains), 4);
  point["windows"] = n;
  return point;
}

// Appends value with `decimals` fixed places, whatever the locale. A stream
// on the classic locale rounds as printf does, and works at macOS 13.0, where
// Apple's libc++ has no floating-point to_chars.
void appendFixed(std::string& out, double value, int decimals) {
  std::ostringstream stream;
  // The classic locale keeps '.' as the decimal point whatever the user's locale is.
  stream.imbue(std::locale::classic());
  stream << std::fixed << std::setprecision(decimals) << value;
  out += stream.str();
}

// UTF-8 to code points; bytes that are not UTF-8 are dropped.
std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; a stray continuation byte or any other invalid lead
    // byte gets 0.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // An invalid lead byte, or a sequence cut off by the end of the text, skips just that one
    // byte.
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits; for example, é (C3 A9) gives 0x03, then
    // (0x03<<6)|0x29 = 0xE9.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (next & 0x3F);
    }
    // A well-formed sequence that decodes above U+10FFFF or to a surrogate is skipped whole.
    if (ok && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) out.push_back(c);
    // A bad continuation byte advances by one, so that byte can start the next sequence.
    i += ok ? length : 1;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  // Inverse of decodeUtf8 for one code point; each branch writes one to four bytes.
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Unicode letter classes and case, whatever the user's locale.
locale_t unicodeLocale() {
  // Built once; the locale stays alive for the rest of the process.
  static locale_t locale = [] {
    // glibc names its Unicode character classes "C.UTF-8"; macOS names them "UTF-8".
    for (const char* name : {"C.UTF-8", "UTF-8"})
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, nullptr)) return l;
    // With neither Unicode locale available, letter tests fall back to the C locale's classes.
    return newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  return locale;
}

// The key of the first number that is not finite, depth first; JSON has no
// form for it, so the report cannot be written at all.
std::optional<std::string> nonFiniteKey(const json& value, const std::string& key) {
  if (value.is_number_float()) {
    if (!std::isfinite(value.get<double>())) return key;
  } else if (value.is_object()) {
    // Each member is checked under its own key, so a NaN inside a curve point reports its member
    // name, for example "pointsPerCount".
    for (const auto& [k, v] : value.items())
      if (auto found = nonFiniteKey(v, k)) return found;
  } else if (value.is_array()) {
    // Array elements carry the enclosing key, since they have none of their own.
    for (const auto& v : value)
      if (auto found = nonFiniteKey(v, key)) return found;
  }
  return std::nullopt;
}

// Pretty-printed with sorted keys; false with the reason when it cannot be.
bool serializeReport(const json& report, std::string& text, std::string& error) {
  // Checked before dumping so the error can name the member.
  if (auto key = nonFiniteKey(report, "report")) {
    error = "the summary could not be serialized: invalid number value in \"" + *key + "\"";
    return false;
  }
  try {
    // Indent of 2; invalid UTF-8 in strings is replaced instead of throwing. Keys come out sorted
    // because nlohmann's default object is an ordered map.
    text = report.dump(2, ' ', false, json::error_handler_t::replace);
  } catch (const json::exception& e) {
    error = std::string("the summary could not be serialized: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace

double median(std::vector<double> values) {
  // An empty list gives 0 instead of indexing past the end.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For an even count this is the upper middle value, not an average: for [1,2,3,4] it returns 3.
  return values[values.size() / 2];
}

double roundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // For example, roundTo(1.23456, 2) scales to 123.456, rounds to 123 and returns 1.23.
  return roundHalfAway(value * scale) / scale;
}

std::string isoDate(double wallSeconds) {
  // Fractions of a second are dropped by flooring, and the time is formatted in UTC.
  std::time_t t = std::time_t(std::floor(wallSeconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

json analyzeWindows(const std::vector<Sample>& windows, const std::string& mode,
                    const MeasurementContext& context) {
  std::vector<WindowFigures> figures;
  figures.reserve(windows.size());
  for (const Sample& w : windows) figures.push_back(figuresOf(w));

  json curve = json::array();
  for (std::size_t i = 0; i + 1 < rateBinEdges.size(); ++i) {
    std::vector<WindowFigures> members;
    for (const auto& f : figures)
      if (rateBinEdges[i] <= f.rate && f.rate < rateBinEdges[i + 1]) members.push_back(f);
    // A bin with fewer than 5 windows gives no curve point.
    if (members.size() >= 5) curve.push_back(curvePoint(members));
  }
  std::vector<double> reportRates;
  for (const auto& f : figures) reportRates.push_back(f.reportRate);
  std::sort(reportRates.begin(), reportRates.end());

  json report;
  report["measuredAt"] = context.measuredAt;
  report["macOS"] = context.macOS;
  report["pointer"] = mode;
  report["trackingSpeedSlider"] = context.trackingSpeedSlider;
  if (context.screen)
    report["display"] = {{"name", context.screen->name},
                         {"points", {context.screen->width, context.screen->height}},
                         {"scale", context.screen->scale}};
  else
    report["display"] = {{"name", "?"}, {"points", {0, 0}}, {"scale", 0}};
  report["samples"] = windows.size();
  if (reportRates.empty()) {
    report["pollingHz"] = 0;
    report["pollingHzMedian"] = 0;
  } else {
    // The 90th-percentile report rate: with 10 windows the index is 9, the fastest one.
    report["pollingHz"] = roundHalfAway(reportRates[9 * reportRates.size() / 10]);
    report["pollingHzMedian"] = roundHalfAway(median(reportRates));
  }
  report["curve"] = std::move(curve);
  return report;
}

json analyzeMeasurement(const std::vector<Sample>& windows, const std::string& mode,
                        platform::Platform& os) {
  MeasurementContext context{isoDate(os.clock.wallSeconds()), os.system.operatingSystemVersion(),
                             trackingSpeed(os.preferences), os.system.mainScreen()};
  return analyzeWindows(windows, mode, context);
}

std::string measurementStem(const std::string& mode, const json& report) {
  std::string middle;
  // Spaces and tabs become '-', letters are lowercased and anything else is dropped; for example,
  // "Raw Input" with a pollingHz of 1000.0 gives "mac-raw-input-1000hz".
  for (char32_t c : decodeUtf8(mode)) {
    const auto w = static_cast<wint_t>(c);
    if (c == U' ' || c == U'\t') {
      middle += '-';
    } else if (iswalpha_l(w, unicodeLocale())) {
      appendUtf8(middle, char32_t(towlower_l(w, unicodeLocale())));
    }
  }
  const auto it = report.find("pollingHz");
  // pollingHz is a float when there were windows; the integer 0 written for none also gives 0
  // here.
  long long hz = it != report.end() && it->is_number_float() ? std::llround(it->get<double>()) : 0;
  return "mac-" + middle + "-" + std::to_string(hz) + "hz";
}

std::string measurementCsv(const std::vector<Sample>& windows) {
  std::string csv =
      "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,reportsPerSecond,phase"
      "\n";
  for (const Sample& w : windows) {
    const WindowFigures f = figuresOf(w);
    // Fixed places for each column: rates have none, gains 4 and counts per report 3.
    appendFixed(csv, f.rate, 0);
    csv += ',';
    appendFixed(csv, f.gain, 4);
    csv += ',';
    appendFixed(csv, f.cursorGain, 4);
    csv += ',';
    appendFixed(csv, f.countsPerReport, 3);
    csv += ',';
    appendFixed(csv, f.reportRate, 0);
    csv += ',';
    csv += std::to_string(w.phase);
    csv += '\n';
  }
  return csv;
}

std::string measurementFolder(platform::Platform& os) {
  std::string home = os.system.homeDirectory();
  // An empty home directory gives a relative path.
  if (!home.empty() && home.back() != '/') home += '/';
  return home + "Downloads/mouse-curve-mac";
}

std::pair<bool, std::string> saveMeasurement(const std::vector<Sample>& windows,
                                             const std::string& mode, platform::Platform& os,
                                             platform::Logger& logger) {
  const std::string folder = measurementFolder(os);
  const json report = analyzeMeasurement(windows, mode, os);
  const std::string stem = measurementStem(mode, report);
  std::string error;
  bool saved = os.files.createDirectories(folder, error);
  std::string text;
  // Each step runs only if the one before it succeeded, so error keeps the first failure's reason.
  saved = saved && serializeReport(report, text, error);
  // The JSON and its CSV are one measurement: both replaced, or neither.
  const std::string csv = measurementCsv(windows);
  saved = saved && os.files.writeFiles({{folder + "/" + stem + ".json", text},
                                        {folder + "/" + stem + "-windows.csv", csv}},
                                       error);
  if (!saved) logger.info("measurement not saved: %{public}s", {error});
  // Logged whether or not the files were saved; the stem is returned even on failure.
  logger.info("measurement %{public}s: %ld samples, saved=%{bool}d",
              {mode, static_cast<long>(windows.size()), saved});
  return {saved, stem};
}

}  // namespace tollwick
