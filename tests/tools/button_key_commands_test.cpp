// The button, key, layout, modifiers and timebase commands of the session client.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

namespace tollwick::tools {
namespace {

// Members are built in declaration order, and that order is needed: the session reads the
// temporary home's path, and the controller is bound to the session, so neither may move above
// what it uses.
class ButtonKeyCommandsTest : public ::testing::Test {
 protected:
  // Input is delivered from the session's hardware thread: wait for it.
  int run(const std::vector<std::string>& args) {
    // A valid `delivered` future appears only for commands that hand input on; others skip the
    // wait, and the status is read only after delivery so later checks see the input.
    auto result = controller.run(args);
    if (result.delivered.valid()) result.delivered.wait();
    return result.status;
  }
  testutil::TempFolder home;
  sim::Session session{sim::SessionOptions::scripted(home.path().string())};
  SessionController controller{session};
};

// Exit status 2 marks arguments the command cannot parse. Status 1 marks well-formed arguments the
// machine refuses as it stands, such as a button that is not down or a key that is not held.
TEST_F(ButtonKeyCommandsTest, MalformedAndRefusedArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"button"}, 2},
      {{"button", "8"}, 2},
      {{"button", "-1"}, 2},
      {{"button", "three"}, 2},
      {{"button", "3", "--down", "--up"}, 2},
      {{"button", "3", "--up"}, 1},  // not down
      {{"key"}, 2},
      {{"key", "hold", "hyper"}, 2},
      {{"key", "release", "command"}, 1},  // not held
      {{"key", "press", "128"}, 2},
      {{"key", "press", "33", "--flags"}, 2},
      {{"key", "press", "33", "--flags", "0xZZ"}, 2},
      {{"key", "press", "33", "--flags", "0x100000000000000000"}, 2},
      {{"layout"}, 2},
      {{"layout", "Klingon"}, 1},
      {{"modifiers", "now"}, 2},
      {{"timebase", "125"}, 2},
      {{"timebase", "0/3"}, 2},
      {{"timebase", "125/4294967296"}, 2},
      {{"timebase", "a/b"}, 2},
      {{"timebase", "4294967295/1"}, 2},  // a tick of 4 s
      {{"timebase", "1/4294967295"}, 2},  // timestamps would wrap after 4 s
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // The plain `run` is used, not the fixture's waiting one, because each of these is refused.
    auto result = controller.run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.err.empty());
    // Every refusal must be one line of error text.
    EXPECT_EQ(result.err.find('\n'), std::string::npos);
  }
}

// The steps build on each other: a hold is refused while the key is already held, and a click is
// refused while button 5 is down.
TEST_F(ButtonKeyCommandsTest, KeysButtonsLayoutsAndTheTimeBase) {
  EXPECT_EQ(run({"app", "com.apple.TextEdit"}), 0);
  EXPECT_EQ(run({"key", "hold", "command"}), 0);
  EXPECT_EQ(run({"key", "hold", "command"}), 1);  // already held
  EXPECT_EQ(run({"key", "hold", "shift"}), 0);
  EXPECT_EQ(controller.run({"modifiers"}).out, "modifiers: shift command (0x120000)\n");
  auto json = nlohmann::json::parse(controller.run({"modifiers", "--json"}).out);
  EXPECT_EQ(json["flags"], 0x120000);
  // The pressed key carries 0x40000 on top of the held 0x120000, so its key-down event shows
  // 0x160000 in the event list below.
  EXPECT_EQ(run({"key", "press", "33", "--flags", "0x40000"}), 0);
  EXPECT_EQ(run({"key", "release", "command"}), 0);
  EXPECT_EQ(run({"key", "release", "shift"}), 0);
  EXPECT_EQ(controller.run({"modifiers"}).out, "modifiers: none (0x0)\n");

  EXPECT_EQ(run({"button", "5", "--down"}), 0);
  EXPECT_EQ(run({"button", "5", "--down"}), 1);
  EXPECT_EQ(run({"button", "5"}), 1);  // a click needs it free
  EXPECT_EQ(run({"button", "5", "--up"}), 0);
  // Button 0 is the plain click whose left-up event the event list is checked for.
  EXPECT_EQ(run({"button", "0"}), 0);

  auto events = controller.run({"events"}).out;
  EXPECT_NE(events.find("type 10 (key down) keycode=33 flags=0x160000"), std::string::npos)
      << events;
  EXPECT_NE(events.find("type 25 (other down) buttonNumber=5"), std::string::npos) << events;
  EXPECT_NE(events.find("type 2 (left up)"), std::string::npos) << events;

  EXPECT_EQ(run({"layout", "Dvorak"}), 0);
  auto list = controller.run({"layout", "--list"}).out;
  EXPECT_NE(list.find("* Dvorak\n"), std::string::npos) << list;
  EXPECT_NE(list.find("  Russian (not ASCII-capable)\n"), std::string::npos) << list;
  EXPECT_TRUE(SessionController::isInspection({"layout", "--list"}));
  EXPECT_FALSE(SessionController::isInspection({"layout", "Dvorak"}));

  // A second session on the same home reads back the timebase and the layout, so both are kept on
  // disk rather than only in this session.
  EXPECT_EQ(run({"timebase", "125/3"}), 0);
  sim::Session again{sim::SessionOptions::scripted(home.path().string())};
  EXPECT_EQ(again.clock.timebase().numer, 125u);
  EXPECT_EQ(again.clock.timebase().denom, 3u);
  EXPECT_EQ(again.textInput.currentLayout(), "Dvorak");
}

}  // namespace
}  // namespace tollwick::tools
