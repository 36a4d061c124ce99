// Input from the client arrives from the session's hardware thread while the
// agent's main thread applies: the tap thread's rewrites and the main
// thread's switch writes overlap, as with a real mouse (and the thread
// sanitizer build watches them).
#include <cstdio>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

using InputOverlap = SessionFolderFixture;

TEST_F(InputOverlap, NotchesDuringForcedAppliesAreAllRewritten) {
  // Both granted, so no permission request brings Tollwick to the front.
  ASSERT_EQ(client({"grant", "accessibility"}).status, 0);
  ASSERT_EQ(client({"grant", "input-monitoring"}).status, 0);
  ASSERT_EQ(client({"app", "com.apple.Safari"}).status, 0);
  auto agent = startAgent();
  ASSERT_TRUE(eventually([&] { return logged(*agent, "event tap on"); })) << agent->err();

  constexpr int kClients = 4, kNotches = 25;
  std::vector<std::unique_ptr<Process>> scrolls;
  for (int i = 0; i < kClients; ++i)
    scrolls.push_back(startClient({"scroll", std::to_string(kNotches)}));
  // Each return from System Settings runs a forced apply on the main thread.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(client({"app", "com.apple.systempreferences"}).status, 0);
    ASSERT_EQ(client({"app", "com.apple.Safari"}).status, 0);
  }
  for (auto& s : scrolls) EXPECT_EQ(s->wait(kClientDeadline), 0) << s->err();

  int notches = 0;
  for (const char* app : {"com.apple.Safari", "com.apple.systempreferences"})
    for (auto& e : clientJson({"events", app, "--json"})) {
      EXPECT_EQ(e["fields"]["11"], 3) << e.dump();  // away from the user, Windows way
      ++notches;
    }
  EXPECT_EQ(notches, kClients * kNotches);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

// With a live agent, move replies once the reports have arrived, with the
// pointer's travel and where it rests, as `pointer` then says.
TEST_F(InputOverlap, ALiveMovePrintsThePointersTravelOnceItHasRun) {
  auto agent = startAgent();
  ASSERT_TRUE(eventually([&] { return client({"pointer"}).status == 0; })) << agent->err();
  const auto moved = client({"move", "400", "0", "--reports", "20", "--hz", "100"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  double dx = 0, dy = 0, x = 0, y = 0;
  ASSERT_EQ(std::sscanf(moved.out.c_str(), "pointer moved %lf %lf points, now at (%lf, %lf)", &dx,
                        &dy, &x, &y),
            4)
      << moved.out;
  EXPECT_GT(dx, 100);  // 400 counts, whatever the acceleration
  EXPECT_EQ(dy, 0);
  const std::string at = moved.out.substr(moved.out.find("now at ") + 7);
  EXPECT_EQ(client({"pointer"}).out, "pointer at " + at);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

// A move or a hand while the hand (or a move) still runs is refused with a
// message and leaves the running path alone; once the mouse rests, a move goes.
TEST_F(InputOverlap, AMoveOrAHandWhileTheHandMovesIsRefusedAndTheHandGoesOn) {
  auto agent = startAgent();
  ASSERT_TRUE(eventually([&] { return client({"pointer"}).status == 0; })) << agent->err();
  // Long enough to be still moving after the clients below, each a process
  // of its own, on a loaded machine under a sanitizer.
  ASSERT_EQ(client({"hand", "slow", "10"}).status, 0);
  const std::vector<std::vector<std::string>> refused{
      {"move", "10", "0"}, {"hand", "fast", "1"}, {"hand", "guided"}};
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const auto during = client(args);
    EXPECT_EQ(during.status, 1);
    EXPECT_NE(during.err.find("still moving"), std::string::npos) << during.err;
  }
  const std::string at = client({"pointer"}).out;
  EXPECT_TRUE(eventually([&] { return client({"pointer"}).out != at; })) << "the hand stopped";
  ASSERT_TRUE(eventually(
      [&] {
        return client({"move", "10", "0"}).status == 0;
      },
      std::chrono::milliseconds(30000)));
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

}  // namespace
}  // namespace tollwick::e2e
