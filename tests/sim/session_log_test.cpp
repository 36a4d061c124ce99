#include "sim/app/session_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

// Memory keeps the most recent lines; system.log gets every one.
TEST(SessionLogTest, KeepsABoundedTailAndWritesEveryLineToTheFile) {
  testutil::TempFolder folder;
  SessionClock clock{SessionClock::Mode::virtualTime};
  const std::string path = folder.file("system.log");
  SessionLog log(clock, "Tollwick", path, false);
  auto logger = log.makeLogger("org.tollwick.Tollwick", "Tollwick");
  const std::size_t total = SessionLog::kKeptLines + 25;
  for (std::size_t i = 0; i < total; ++i) logger->info("line %ld", {std::int64_t(i)});

  auto messages = log.messages();
  ASSERT_EQ(messages.size(), SessionLog::kKeptLines);
  EXPECT_EQ(messages.front(), "line 25");
  EXPECT_EQ(messages.back(), "line " + std::to_string(total - 1));
  std::ifstream file(path);
  std::size_t lines = 0;
  std::string last;
  for (std::string line; std::getline(file, line); ++lines) last = line;
  EXPECT_EQ(lines, total);
  EXPECT_NE(last.find("line " + std::to_string(total - 1)), std::string::npos);
}

// A link planted at the log's path is not followed: the file it points at
// stays as it was, and memory still gets the line.
TEST(SessionLogTest, NeverWritesThroughALink) {
  testutil::TempFolder folder;
  SessionClock clock{SessionClock::Mode::virtualTime};
  const std::string victim = folder.file("victim.txt");
  std::ofstream(victim) << "mine\n";
  const std::string path = folder.file("system.log");
  std::filesystem::create_symlink(victim, path);
  SessionLog log(clock, "Tollwick", path, false);
  log.makeLogger("org.tollwick.Tollwick", "Tollwick")->info("planted", {});
  EXPECT_EQ(log.messages().back(), "planted");
  std::ifstream file(victim);
  std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text, "mine\n");
}

}  // namespace
}  // namespace tollwick::sim
