// Middle-button autoscroll through the real tap and the session's window
// server: what the application receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "input/tap_session.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;

struct Button {
  platform::EventType type;
  std::int64_t number;
  bool operator==(const Button&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Button& b) {
  return out << "{" << b.type << " " << b.number << "}";
}

struct AutoscrollTapTest : ::testing::Test {
  AutoscrollTapTest() {
    s.server.setFrontmost([this] { return front; });
    mouseTap.setFrontmostApp(front);
    mouseTap.update();
  }
  void TearDown() override { mouseTap.stop(); }

  // The mouse-button events and drags the frontmost application received.
  std::vector<Button> buttons() {
    std::vector<Button> out;
    for (const auto& e : s.server.receivedEvents(front))
      if (e.type != et::mouseMoved) out.push_back({e.type, e.buttonNumber});
    return out;
  }
  void use(const std::string& app) {
    front = app;
    mouseTap.setFrontmostApp(app);
  }

  std::string front = "com.apple.Safari";
  testing::TapSession s;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

TEST_F(AutoscrollTapTest, AClickStaysAClickAndAHoldAndMoveIsTollwicks) {
  const std::vector<Button> click{{et::otherMouseDown, 2}, {et::otherMouseUp, 2}};
  s.server.buttonDown(2);
  s.server.moveMouse(2, 1);
  s.server.buttonUp(2);
  EXPECT_EQ(buttons(), click);

  s.server.clearReceived();
  s.server.buttonDown(2);
  s.server.moveMouse(60, 0);
  s.server.moveMouse(0, 60);
  s.server.buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});

  // A left click ends a run and is swallowed; the next one is the user's.
  s.server.buttonDown(2);
  s.server.moveMouse(30, 0);
  s.server.pressButton(0);
  s.server.buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  s.server.pressButton(0);
  EXPECT_EQ(buttons(), (std::vector<Button>{{et::leftMouseDown, 0}, {et::leftMouseUp, 0}}));

  // Switched off, the button is the application's again.
  mouseTap.setAutoscroll(false);
  s.server.clearReceived();
  s.server.pressButton(2);
  EXPECT_EQ(buttons(), click);
}

TEST_F(AutoscrollTapTest, AnApplicationThatDragsWithTheButtonGetsItRaw) {
  use("com.blender.blender");
  s.server.buttonDown(2);
  s.server.moveMouse(60, 0);
  s.server.buttonUp(2);
  EXPECT_EQ(buttons(),
            (std::vector<Button>{
                {et::otherMouseDown, 2}, {et::otherMouseDragged, 2}, {et::otherMouseUp, 2}}));
}

}  // namespace
}  // namespace tollwick
