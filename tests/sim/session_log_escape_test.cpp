/*
 * Checks that control bytes become visible backslash escapes, so that text passed to SessionLog,
 * such as a planted newline and a fake header, stays on one formatted line.
 */
#include <gtest/gtest.h>

#include "sim/app/session_log.h"

namespace tollwick::sim {
namespace {

TEST(LogTextTest, ControlCharactersAreEscapedSoAMessageIsOneLine) {
  EXPECT_EQ(escapeControls("plain text, caf\xC3\xA9"), "plain text, caf\xC3\xA9");
  // Newline and tab get letter escapes, while carriage return, escape and delete get two-digit
  // uppercase hex.
  EXPECT_EQ(escapeControls("a\nb\tc\rd\x1B[31m\x7F"), "a\\nb\\tc\\x0Dd\\x1B[31m\\x7F");
  SessionClock clock(SessionClock::Mode::virtualTime);
  SessionLog log(clock, "Tollwick", "", false);
  std::string formatted;
  log.setListener([&](const LogLine& line) { formatted = line.formatted; });
  log.write(platform::LogLevel::info, "org.tollwick.Tollwick", "Tollwick",
            "app\n2026-01-01 00:00:00 fake[1] <Info> forged");
  EXPECT_EQ(formatted.find('\n'), std::string::npos) << formatted;
  EXPECT_NE(formatted.find("app\\n2026"), std::string::npos) << formatted;
}

}  // namespace
}  // namespace tollwick::sim
