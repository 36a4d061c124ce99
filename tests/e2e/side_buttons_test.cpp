// The side buttons on the real binaries: a live agent turns a press of the
// back button in Safari into Command-[ and leaves Chrome the raw button.
#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

using SideButtons = SessionFolderFixture;

// Type, key code and flags of each event the application received.
std::vector<std::tuple<int, int, std::uint64_t>> keyEvents(const nlohmann::json& events) {
  std::vector<std::tuple<int, int, std::uint64_t>> out;
  for (auto& e : events) out.emplace_back(e["type"], e["fields"]["9"], e["flags"]);
  return out;
}

TEST_F(SideButtons, BackInSafariIsCommandBracketAndChromeGetsTheButton) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_EQ(client({"grant", "accessibility"}).status, 0);
  ASSERT_TRUE(eventually([&] { return logged(*agent, "event tap on"); })) << agent->err();

  ASSERT_EQ(client({"app", "com.apple.Safari"}).status, 0);
  ASSERT_EQ(client({"button", "3"}).status, 0);
  nlohmann::json events;
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.apple.Safari", "--json"});
    return events.size() >= 4;
  }));
  using Key = std::tuple<int, int, std::uint64_t>;
  EXPECT_EQ(
      keyEvents(events),
      (std::vector<Key>{{10, 55, 0x100000}, {10, 33, 0x100000}, {11, 33, 0x100000}, {11, 55, 0}}))
      << events.dump(2);
  auto modifiers = client({"modifiers"});
  EXPECT_NE(modifiers.out.find("modifiers: none"), std::string::npos) << modifiers.out;

  ASSERT_EQ(client({"app", "com.google.Chrome"}).status, 0);
  ASSERT_EQ(client({"button", "3"}).status, 0);
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.google.Chrome", "--json"});
    return events.size() >= 2;
  }));
  ASSERT_EQ(events.size(), 2u) << events.dump(2);
  EXPECT_EQ(events[0]["type"], 25);
  EXPECT_EQ(events[0]["fields"]["3"], 3);
  EXPECT_EQ(events[1]["type"], 26);

  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

}  // namespace
}  // namespace tollwick::e2e
