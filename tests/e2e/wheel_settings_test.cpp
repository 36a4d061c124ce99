// The wheel's own settings on the real binaries: a live agent scrolls the
// lines the client stores, turns Control with a notch into Safari's zoom, and
// leaves an application on the stored list alone.
#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

using WheelSettings = SessionFolderFixture;

// Type, line delta (field 11) and key code (field 9) of each wheel and key
// event the application received.
std::vector<std::tuple<int, int, int>> wheelAndKeys(const nlohmann::json& events) {
  std::vector<std::tuple<int, int, int>> out;
  for (auto& e : events)
    if (e["type"] == 22 || e["type"] == 10 || e["type"] == 11)
      out.emplace_back(e["type"], e["fields"]["11"], e["fields"]["9"]);
  return out;
}

TEST_F(WheelSettings, LinesZoomAndAnApplicationLeftAlone) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_EQ(client({"grant", "accessibility"}).status, 0);
  ASSERT_TRUE(eventually([&] { return logged(*agent, "event tap on"); })) << agent->err();
  ASSERT_EQ(client({"defaults", "write", "ScrollLines", "-int", "7"}).status, 0);
  ASSERT_EQ(client({"defaults", "write", "LeftAloneApps", "-array", "com.example.Game"}).status, 0);
  ASSERT_TRUE(eventually([&] {
    return logged(*agent,
                  "switches: Precision on, Scroll Wheel on, Buttons on, ScrollLines 7, "
                  "LeftAloneApps 1");
  })) << agent->err();

  using Seen = std::tuple<int, int, int>;
  ASSERT_EQ(client({"app", "com.apple.Safari"}).status, 0);
  ASSERT_EQ(client({"scroll", "1"}).status, 0);
  ASSERT_EQ(client({"scroll", "--control", "-1"}).status, 0);
  nlohmann::json events;
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.apple.Safari", "--json"});
    return wheelAndKeys(events).size() >= 5;
  }));
  // Command down, "-" down and up, Command up: zoomed out, no wheel event.
  EXPECT_EQ(wheelAndKeys(events),
            (std::vector<Seen>{{22, 7, 0}, {10, 0, 55}, {10, 0, 27}, {11, 0, 27}, {11, 0, 55}}))
      << events.dump(2);

  ASSERT_EQ(client({"app", "com.example.Game"}).status, 0);
  ASSERT_EQ(client({"scroll", "--control", "1"}).status, 0);
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.example.Game", "--json"});
    return !wheelAndKeys(events).empty();
  }));
  // Natural scrolling is on: the raw notch away arrives as -1 line.
  EXPECT_EQ(wheelAndKeys(events), (std::vector<Seen>{{22, -1, 0}})) << events.dump(2);

  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

}  // namespace
}  // namespace tollwick::e2e
