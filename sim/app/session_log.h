// The unified-log stand-in. Every line carries a timestamp, the process, the
// subsystem and the category, then the message. Info lines are shown; debug
// lines only when enabled. Lines go to stderr (when asked) and are appended to
// the session's system.log, opened once; the last kKeptLines are also kept
// for tests and `play`. Any thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "sim/files/unique_fd.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

struct LogLine {
  platform::LogLevel level;
  std::string subsystem;
  std::string category;
  std::string message;
  std::string formatted;  // the whole line as written
};

// printf-like formatting with the log's specifiers.
std::string formatLogMessage(std::string_view format, std::initializer_list<platform::LogArg> args);

class SessionLog : public platform::LogService {
 public:
  SessionLog(const SessionClock& clock, std::string process, std::string filePath, bool toStderr);
  ~SessionLog() override;
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  static constexpr std::size_t kKeptLines = 4096;
  // Past this size system.log is renamed to rotatedPath (replacing the one
  // before), so the two together stay within twice the bound.
  static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;
  static std::string rotatedPath(const std::string& path) { return path + ".1"; }

  std::shared_ptr<platform::Logger> makeLogger(std::string subsystem,
                                               std::string category) override;

  void setDebugEnabled(bool enabled);
  bool debugEnabled() const;
  // Called for every line written (play prints them as they come).
  void setListener(std::function<void(const LogLine&)> listener);

  // The kept lines, oldest first.
  std::vector<LogLine> lines() const;
  // Messages only, in order.
  std::vector<std::string> messages() const;
  void clear();

  void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
             std::string message);

 private:
  const SessionClock& clock_;
  std::string process_;
  std::string filePath_;
  bool toStderr_;
  mutable std::mutex mutex_;
  bool debug_ = false;
  std::deque<LogLine> lines_;
  UniqueFd fd_;           // system.log, opened on the first line and after a rotation
  bool refused_ = false;  // something else is at its name
  std::function<void(const LogLine&)> listener_;

  // mutex_ held, fd_ open: starts a new file once this one passed the bound.
  void rotateIfFull();
  // mutex_ held, fd_ open: the log's name still leads to the open file.
  bool stillNamed() const;
};

// Control characters as escapes (\n, \t, \xNN), so one message is one line
// of the log whatever text it carries.
std::string escapeControls(std::string_view text);

}  // namespace tollwick::sim
