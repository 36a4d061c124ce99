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

namespace tollwick::sim {
namespace {

// Two writers of one system.log (the agent and a client): past the bound the
// file starts anew and the one before is kept, so the two stay within twice
// the bound however long the session runs, and the newest lines are never lost.
TEST(SessionLogTest, TheFileIsRotatedAtItsBoundByEveryWriter) {
  testutil::TempFolder folder;
  SessionClock clock{SessionClock::Mode::virtualTime};
  const std::string path = folder.file("system.log");
  SessionLog agent(clock, "Tollwick", path, false), client(clock, "tollwick-session", path, false);
  auto a = agent.makeLogger("org.tollwick.Tollwick", "Tollwick");
  auto c = client.makeLogger("org.tollwick.Tollwick", "Tollwick");
  const std::string filler(1000, 'x');
  const std::size_t lines = 3 * SessionLog::kMaxFileBytes / filler.size();
  for (std::size_t i = 0; i < lines; ++i)
    (i % 4 ? a : c)->info("%{public}s %ld", {filler, std::int64_t(i)});
  namespace fs = std::filesystem;
  const std::string rotated = SessionLog::rotatedPath(path);
  ASSERT_TRUE(fs::exists(rotated));
  const std::size_t line = filler.size() + 200;
  EXPECT_LE(fs::file_size(path), SessionLog::kMaxFileBytes + line);
  EXPECT_LE(fs::file_size(rotated), SessionLog::kMaxFileBytes + 2 * line);
  // What is kept is one run of the newest lines, no gap in it, at least a
  // bound's worth.
  const std::string kept = testutil::readBytes(rotated) + testutil::readBytes(path);
  auto present = [&](std::size_t i) {
    return kept.find(" " + std::to_string(i) + "\n") != std::string::npos;
  };
  std::size_t oldest = 0;
  while (oldest < lines && !present(oldest)) ++oldest;
  EXPECT_GE(lines - oldest, SessionLog::kMaxFileBytes / line);
  for (std::size_t i = oldest; i < lines; ++i) ASSERT_TRUE(present(i)) << "line " << i;
}

}  // namespace
}  // namespace tollwick::sim
