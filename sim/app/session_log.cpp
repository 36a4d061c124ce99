/*
 * Formats and records log lines for a simulated session. Each logger from makeLogger expands a
 * printf-like format, whose conversions may carry a {tag}, and hands the message to
 * SessionLog::write. write stamps the message in UTC with the process, pid, level, subsystem and
 * category, and keeps it in a bounded memory buffer. It also appends it to the log file when one
 * can be opened, may echo it to stderr, and then calls the listener. The file is reopened whenever
 * its name stops pointing at it, and rotated once it grows past its limit.
 */
#include "sim/app/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace {

// Renders one argument for one conversion. A {bool} tag, or %s on a boolean, prints true or false.
// A string ignores width and flags. A double under an integer conversion is truncated, and a
// non-finite one prints 0. Example: 2.7 under %ld prints 2.
std::string argText(const platform::LogArg& arg, bool asBool, char conv,
                    const std::string& conversion) {
  char buf[128];
  if (auto* s = std::get_if<std::string_view>(&arg.v)) return std::string(*s);
  if (auto* b = std::get_if<bool>(&arg.v)) {
    if (asBool || conv == 's') return *b ? "true" : "false";
    return *b ? "1" : "0";
  }
  if (auto* i = std::get_if<std::int64_t>(&arg.v)) {
    if (asBool) return *i ? "true" : "false";
    if (conv == 'f' || conv == 'g' || conv == 'e') {
      // Converted because the conversion string holds a floating conversion, which expects a
      // double.
      std::snprintf(buf, sizeof buf, conversion.c_str(), double(*i));
      return buf;
    }
    // Length modifiers were stripped and flags are not used here, so every integer prints plainly
    // through %lld.
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*i));
    return buf;
  }
  double d = std::get<double>(arg.v);
  if (conv == 'd' || conv == 'i' || conv == 'u') {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::isfinite(d) ? d : 0));
    return buf;
  }
  // Floating conversions keep their flags, width and precision.
  std::snprintf(buf, sizeof buf, conversion.c_str(), d);
  return buf;
}

}  // namespace

std::string formatLogMessage(std::string_view format,
                             std::initializer_list<platform::LogArg> args) {
  std::string out;
  auto next = args.begin();
  // The loop stops once the output reaches the limit, and the final resize trims whatever the last
  // argument added past it.
  for (size_t i = 0; i < format.size() && out.size() < platform::kMaxLogMessage; ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // %% emits one percent sign and takes no argument.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    std::string tag;
    // Only "bool" is looked for in a tag. A tag with no closing brace ends formatting, and the
    // rest of the format is dropped.
    if (j < format.size() && format[j] == '{') {
      size_t end = format.find('}', j);
      if (end == std::string_view::npos) break;
      tag = std::string(format.substr(j + 1, end - j - 1));
      j = end + 1;
    }
    // The rebuilt conversion keeps flags, width, precision and the letter but not the length
    // modifiers skipped below.
    std::string conversion = "%";
    while (j < format.size() &&
           std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos)
      conversion += format[j++];
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'z' ||
                                 format[j] == 'q' || format[j] == 'j'))
      ++j;
    // A % at the very end with no conversion letter is dropped.
    if (j >= format.size()) break;
    char conv = format[j];
    conversion += conv;
    // Arguments are taken in order, and extras are ignored. Example: "set %{public}s ok=%{bool}d"
    // with ("Mouse", true) gives "set Mouse ok=true"; with only "Mouse" it gives "ok=<missing>".
    if (next != args.end()) {
      out += argText(*next, tag.find("bool") != std::string::npos, conv, conversion);
      ++next;
    } else {
      out += "<missing>";
    }
    i = j;
  }
  if (out.size() > platform::kMaxLogMessage) out.resize(platform::kMaxLogMessage);
  return out;
}

namespace {

class SessionLogger : public platform::Logger {
 public:
  SessionLogger(SessionLog& log, std::string subsystem, std::string category)
      : log_(log), subsystem_(std::move(subsystem)), category_(std::move(category)) {}

  bool isEnabled(platform::LogLevel level) const override {
    // Info and error always pass, and debug passes only while the shared log has it on.
    return level != platform::LogLevel::debug || log_.debugEnabled();
  }
  void log(platform::LogLevel level, std::string_view format,
           std::initializer_list<platform::LogArg> args) override {
    if (!isEnabled(level)) return;
    log_.write(level, subsystem_, category_, formatLogMessage(format, args));
  }

 private:
  SessionLog& log_;
  std::string subsystem_;
  std::string category_;
};

}  // namespace

SessionLog::SessionLog(const SessionClock& clock, std::string process, std::string filePath,
                       bool toStderr)
    : clock_(clock),
      process_(std::move(process)),
      filePath_(std::move(filePath)),
      toStderr_(toStderr) {}

SessionLog::~SessionLog() = default;

std::shared_ptr<platform::Logger> SessionLog::makeLogger(std::string subsystem,
                                                         std::string category) {
  return std::make_shared<SessionLogger>(*this, std::move(subsystem), std::move(category));
}

void SessionLog::setDebugEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  debug_ = enabled;
}

bool SessionLog::debugEnabled() const {
  std::lock_guard lock(mutex_);
  return debug_;
}

void SessionLog::setListener(std::function<void(const LogLine&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<LogLine> SessionLog::lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::vector<std::string> SessionLog::messages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.message);
  return out;
}

// Keeps each line on one line of the file. Newline and tab become \n and \t, and other control
// bytes and DEL become \xHH. Bytes from 0x80 up pass unchanged, so UTF-8 text survives.
std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// True only while the path still names the very file that is open, with the same inode and device.
// lstat is used, so a symlink placed at the name counts as a different file.
bool SessionLog::stillNamed() const {
  struct stat open {
  }, named{};
  return ::fstat(fd_.get(), &open) == 0 && ::lstat(filePath_.c_str(), &named) == 0 &&
         named.st_ino == open.st_ino && named.st_dev == open.st_dev;
}

void SessionLog::rotateIfFull() {
  struct stat open {
  }, named{};
  // The size is checked after each append, and nothing happens until the file passes
  // kMaxFileBytes.
  if (::fstat(fd_.get(), &open) != 0 || std::size_t(open.st_size) <= kMaxFileBytes) return;
  // Another process may have rotated it already: then only reopen. A name
  // that cannot take the old log leaves it emptied instead.
  if (::lstat(filePath_.c_str(), &named) == 0 && named.st_ino == open.st_ino &&
      named.st_dev == open.st_dev &&
      ::rename(filePath_.c_str(), rotatedPath(filePath_).c_str()) != 0)
    static_cast<void>(::ftruncate(fd_.get(), 0));
  // The file is closed in every rotating case, so the next write opens whatever the name holds by
  // then.
  fd_.reset();
}

void SessionLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void SessionLog::write(platform::LogLevel level, const std::string& subsystem,
                       const std::string& category, std::string message) {
  std::int64_t wall = clock_.wallMicros();
  // Example: 1500000 µs splits into 1 second and 500000 micros, printed as ".500000".
  time_t secs = static_cast<time_t>(wall / 1'000'000);
  int micros = static_cast<int>(wall % 1'000'000);
  tm utc{};
  gmtime_r(&secs, &utc);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  const char* levelText = level == platform::LogLevel::debug   ? "Debug"
                          : level == platform::LogLevel::error ? "Error"
                                                               : "Info";
  char head[256];
  std::snprintf(head, sizeof head, "%s.%06d+0000 %s[%d] <%s> [%s:%s] ", stamp, micros,
                process_.c_str(), int(getpid()), levelText, subsystem.c_str(), category.c_str());
  LogLine line{level, subsystem, category, std::move(message), {}};
  // The LogLine keeps the raw message, and only the formatted text is escaped.
  line.formatted = head + escapeControls(line.message);

  std::function<void(const LogLine&)> listener;
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    // Only the newest kKeptLines lines are kept in memory.
    if (lines_.size() > kKeptLines) lines_.pop_front();
    // The listener is copied under the lock and called after it is released, so it never runs with
    // the log's lock held.
    listener = listener_;
    // Opened once: a FIFO, link or file of another user at the name is never
    // written (and never waited on); the lines then stay in memory only.
    // A line never goes into a file another writer has rotated away.
    if (fd_ && !stillNamed()) fd_.reset();
    if (!filePath_.empty() && !fd_ && !refused_) {
      OpenedFile file = openForAppend(filePath_);
      // A plain open failure is tried again with the next line, but a refusal stops all later
      // attempts.
      refused_ = file.status == OpenedFile::Status::refused;
      fd_ = std::move(file.fd);
    }
    if (fd_) {
      // Written and rotated under the lock, so lines from several threads neither interleave nor
      // land in a file mid-rotation.
      writeAll(fd_.get(), line.formatted + '\n');
      rotateIfFull();
    }
    if (toStderr_) std::cerr << line.formatted << '\n' << std::flush;
  }
  if (listener) listener(line);
}

}  // namespace tollwick::sim
