// The system log on os_log. Any thread.
//
// os_log wants a literal format, so the platform's format is rendered here
// (%{public}s, %{bool}d, %ld, %.3f and their kin) and handed over as one
// public string.
#include "platform/macos/log.h"

#include <os/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tollwick::platform::macos {

namespace {

constexpr std::size_t kMaxMessage = kMaxLogMessage;

std::string renderNumber(const char* spec, double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, spec, value);
  if (n < 0) return {};
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// One argument by its conversion: s (text), d/i/u (integer), f/g/e (real);
// the "bool" tag writes "true"/"false".
std::string renderArg(const LogArg& arg, bool asBool, char conversion, int precision) {
  if (const auto* text = std::get_if<std::string_view>(&arg.v)) return std::string(*text);
  if (const auto* b = std::get_if<bool>(&arg.v)) {
    if (asBool || conversion == 's') return *b ? "true" : "false";
    return *b ? "1" : "0";
  }
  const bool real = conversion == 'f' || conversion == 'g' || conversion == 'e';
  if (const auto* i = std::get_if<std::int64_t>(&arg.v)) {
    if (asBool) return *i ? "true" : "false";
    if (!real) return std::to_string(*i);
    const double value = static_cast<double>(*i);
    char spec[16];
    std::snprintf(spec, sizeof spec, "%%.%d%c", precision, conversion);
    return renderNumber(spec, value);
  }
  const double value = std::get<double>(arg.v);
  if (asBool) return value != 0 ? "true" : "false";
  if (!real) {
    if (!std::isfinite(value)) return "0";
    return std::to_string(static_cast<long long>(value));
  }
  char spec[16];
  std::snprintf(spec, sizeof spec, "%%.%d%c", precision, conversion);
  return renderNumber(spec, value);
}

std::string render(std::string_view format, std::initializer_list<LogArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size() && out.size() < kMaxMessage; ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    std::string_view tag;
    if (j < format.size() && format[j] == '{') {
      const std::size_t close = format.find('}', j);
      if (close == std::string_view::npos) break;
      tag = format.substr(j + 1, close - j - 1);
      j = close + 1;
    }
    int precision = 6;
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        precision = std::min(precision * 10 + (format[j] - '0'), 17);
        ++j;
      }
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'z' ||
                                 format[j] == 'q' || format[j] == 'j'))
      ++j;
    if (j >= format.size()) break;
    if (next != args.end()) {
      out += renderArg(*next, tag.find("bool") != std::string_view::npos, format[j], precision);
      ++next;
    } else {
      out += "<missing>";
    }
    i = j;
  }
  if (out.size() > kMaxMessage) out.resize(kMaxMessage);
  return out;
}

os_log_type_t typeOf(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return OS_LOG_TYPE_DEBUG;
    case LogLevel::info:
      return OS_LOG_TYPE_INFO;
    case LogLevel::error:
      return OS_LOG_TYPE_ERROR;
  }
  return OS_LOG_TYPE_DEFAULT;
}

class NativeLogger : public Logger {
 public:
  explicit NativeLogger(os_log_t log) : log_(log) {}
  bool isEnabled(LogLevel level) const override { return os_log_type_enabled(log_, typeOf(level)); }
  void log(LogLevel level, std::string_view format, std::initializer_list<LogArg> args) override {
    const os_log_type_t type = typeOf(level);
    if (!os_log_type_enabled(log_, type)) return;
    const std::string message = render(format, args);
    os_log_with_type(log_, type, "%{public}s", message.c_str());
  }

 private:
  os_log_t log_;  // never released: the log object lives for the process
};

class NativeLogService : public LogService {
 public:
  std::shared_ptr<Logger> makeLogger(std::string subsystem, std::string category) override {
    return std::make_shared<NativeLogger>(os_log_create(subsystem.c_str(), category.c_str()));
  }
};

}  // namespace

std::unique_ptr<LogService> makeLogService() {
  return std::make_unique<NativeLogService>();
}

}  // namespace tollwick::platform::macos
