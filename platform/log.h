// The system log: one logger per subsystem and category. Formats use the
// specifiers %{public}s (text), %{bool}d ("true"/"false"), %ld and %.3f.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tollwick::platform {

enum class LogLevel { debug, info, error };

// A message longer than this many bytes is cut: the unified log truncates
// long messages anyway, and the bound keeps one bad call from growing without end.
inline constexpr std::size_t kMaxLogMessage = 4096;

struct LogArg {
  std::variant<std::string_view, std::int64_t, double, bool> v;
  LogArg(std::string_view s) : v(s) {}
  LogArg(const char* s) : v(std::string_view(s)) {}
  LogArg(const std::string& s) : v(std::string_view(s)) {}
  LogArg(bool b) : v(b) {}
  LogArg(int i) : v(std::int64_t{i}) {}
  LogArg(long i) : v(std::int64_t{i}) {}
  LogArg(long long i) : v(static_cast<std::int64_t>(i)) {}
  LogArg(unsigned long i) : v(static_cast<std::int64_t>(i)) {}
  LogArg(double d) : v(d) {}
};

// Any thread.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool isEnabled(LogLevel level) const = 0;
  virtual void log(LogLevel level, std::string_view format, std::initializer_list<LogArg> args) = 0;

  void info(std::string_view format, std::initializer_list<LogArg> args = {}) {
    log(LogLevel::info, format, args);
  }
  void debug(std::string_view format, std::initializer_list<LogArg> args = {}) {
    if (isEnabled(LogLevel::debug)) log(LogLevel::debug, format, args);
  }
};

class LogService {
 public:
  virtual ~LogService() = default;
  virtual std::shared_ptr<Logger> makeLogger(std::string subsystem, std::string category) = 0;
};

}  // namespace tollwick::platform
