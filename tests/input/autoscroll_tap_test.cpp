// Middle-button autoscroll through the real tap and the session's window
// server: what the application receives.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "input/autoscroll_feel.h"
#include "input/mouse_tap.h"
#include "sim/runtime/main_loop.h"
#include "sim/ui/session_panels.h"
#include "tests/helpers/tap_session.h"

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
    frames.bindToCurrentThread();
    mouseTap.setFrameQueue(&frames);
    mouseTap.setOriginMark(&panels.originMark());
    s.server.received().setFrontmost([this] { return front; });
    mouseTap.setFrontmostApp(front);
    mouseTap.update();
  }
  void TearDown() override { mouseTap.stop(); }

  // The mouse-button events and drags the frontmost application received.
  std::vector<Button> buttons() {
    std::vector<Button> out;
    for (const auto& e : s.server.received().events(front))
      if (e.type != et::mouseMoved && e.type != et::scrollWheel)
        out.push_back({e.type, e.buttonNumber});
    return out;
  }
  void use(const std::string& app) {
    front = app;
    mouseTap.setFrontmostApp(app);
  }

  // The scroll events the frontmost application received: {phase, axis 1, axis 2}.
  std::vector<std::array<std::int64_t, 3>> scrolls() {
    std::vector<std::array<std::int64_t, 3>> out;
    for (const auto& e : s.server.received().events(front))
      if (e.type == et::scrollWheel) {
        EXPECT_EQ(e.isContinuous, 1);
        out.push_back({e.scrollPhase, e.pointDeltaAxis1, e.pointDeltaAxis2});
      }
    return out;
  }
  void frame(int count = 1) { frames.advance(count * frameNanos); }

  std::string front = "com.apple.Safari";
  testing::TapSession s;
  sim::MainLoop frames{s.clock};
  std::uint64_t frameNanos = autoscrollFrameNanos(0);
  sim::SessionPanels panels;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

TEST_F(AutoscrollTapTest, AClickStaysAClickAndAHoldAndMoveIsTollwicks) {
  const std::vector<Button> click{{et::otherMouseDown, 2}, {et::otherMouseUp, 2}};
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(2, 1);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), click);

  s.server.received().clear();
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(60, 0);
  s.server.devices().moveMouse(0, 60);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});

  // A left click ends a run and is swallowed; the next one is the user's.
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(30, 0);
  s.server.devices().pressButton(0);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  s.server.devices().pressButton(0);
  EXPECT_EQ(buttons(), (std::vector<Button>{{et::leftMouseDown, 0}, {et::leftMouseUp, 0}}));

  // Switched off, the button is the application's again.
  mouseTap.setAutoscroll(false);
  s.server.received().clear();
  s.server.devices().pressButton(2);
  EXPECT_EQ(buttons(), click);
}

TEST_F(AutoscrollTapTest, FramesScrollTowardThePointerFasterFartherOutAndEndThePhase) {
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 8);  // past a click, inside the dead zone
  frame(3);
  // The phase begins, with nothing to scroll yet.
  EXPECT_EQ(scrolls(), (std::vector<std::array<std::int64_t, 3>>{{1, 0, 0}}));
  EXPECT_TRUE(mouseTap.autoscrolling());

  s.server.devices().moveMouse(0, 52);  // 60 below the origin
  s.server.received().clear();
  frame(6);
  auto near = scrolls();
  ASSERT_EQ(near.size(), 6u);
  std::int64_t nearSum = 0;
  for (const auto& e : near) {
    EXPECT_EQ(e[0], 2);
    EXPECT_LT(e[1], 0);  // the page moves down, toward the pointer
    EXPECT_EQ(e[2], 0);
    nearSum += e[1];
  }
  // 50 points beyond the dead zone: 750 points a second, about 75 in six frames.
  EXPECT_NEAR(double(nearSum), -75.0, 1.0);

  s.server.devices().moveMouse(0, 100);  // twice as far beyond it
  s.server.received().clear();
  frame(6);
  std::int64_t farSum = 0;
  for (const auto& e : scrolls()) farSum += e[1];
  EXPECT_LT(farSum, 2 * nearSum - 50);  // more than twice as fast

  // The release ends the phase at the next frame, and the frames stop.
  s.server.devices().buttonUp(2);
  s.server.received().clear();
  frame(3);
  EXPECT_EQ(scrolls(), (std::vector<std::array<std::int64_t, 3>>{{4, 0, 0}}));
  EXPECT_FALSE(mouseTap.autoscrolling());
  EXPECT_EQ(buttons(), std::vector<Button>{});
}

// A display twice as fast gets twice the events, each half the distance.
TEST_F(AutoscrollTapTest, FramesFollowTheDisplaysPace) {
  frameNanos = autoscrollFrameNanos(120);
  mouseTap.setFrameNanos(frameNanos);
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 60);  // 50 points beyond the dead zone
  frame();
  s.server.received().clear();
  frame(12);  // a tenth of a second
  auto events = scrolls();
  ASSERT_EQ(events.size(), 12u);
  std::int64_t sum = 0;
  for (const auto& e : events) sum += e[1];
  EXPECT_NEAR(double(sum), -75.0, 1.0);  // 750 points a second
}

TEST_F(AutoscrollTapTest, AFaultEndsTheRunOnceAndCleanly) {
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 100);
  frame();
  ASSERT_TRUE(mouseTap.autoscrolling());
  ASSERT_TRUE(s.server.disableTap(s.server.taps().at(0).id, sim::TapDisableReason::timeout));
  s.server.received().clear();
  frame(3);
  EXPECT_FALSE(mouseTap.autoscrolling());
  auto got = scrolls();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()[0], 4);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  int logged = 0;
  for (const auto& m : s.log.messages())
    logged += m == "autoscroll ended: the event tap was disabled";
  EXPECT_EQ(logged, 1);
}

TEST_F(AutoscrollTapTest, TheOriginMarkShowsAtThePressWhileARunGoesOnAndEveryEndHidesIt) {
  struct End {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<End> ends{
      {"the release", [&] { s.server.devices().buttonUp(2); }},
      {"another button", [&] { s.server.devices().pressButton(0); }},
      {"Escape", [&] { s.server.devices().typeKey(platform::key_code::escape, 0); }},
      {"another application", [&] { use("com.apple.finder"); }},
      {"Scroll off", [&] { mouseTap.setScroll(false); }},
      {"Autoscroll off", [&] { mouseTap.setAutoscroll(false); }},
      {"sleep", [&] { mouseTap.endAutoscroll(); }},
      {"Quit", [&] { mouseTap.stop(); }},
      {"a disabled tap",
       [&] { s.server.disableTap(s.server.taps().at(0).id, sim::TapDisableReason::timeout); }},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    const platform::Point origin = s.server.devices().cursor();
    s.server.devices().buttonDown(2);
    s.server.devices().moveMouse(0, 4);
    frame(2);
    EXPECT_FALSE(panels.markShownAt());  // a click until the pointer moves on
    s.server.devices().moveMouse(0, 60);
    EXPECT_FALSE(panels.markShownAt());  // drawn by the frames, on the main thread
    frame();
    EXPECT_EQ(panels.markShownAt(), origin);
    s.server.devices().moveMouse(40, 40);
    frame(2);
    EXPECT_EQ(panels.markShownAt(), origin);  // it stays where the press began

    end.act();
    frame(2);
    EXPECT_FALSE(panels.markShownAt());
    EXPECT_FALSE(mouseTap.autoscrolling());

    s.server.devices().buttonUp(2);
    use("com.apple.Safari");
    mouseTap.setScroll(true);
    mouseTap.setAutoscroll(true);
    mouseTap.update();
    s.server.devices().warpCursor({300, 300});
  }
}

TEST_F(AutoscrollTapTest, AnApplicationThatDragsWithTheButtonGetsItRaw) {
  use("com.blender.blender");
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(60, 0);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(),
            (std::vector<Button>{
                {et::otherMouseDown, 2}, {et::otherMouseDragged, 2}, {et::otherMouseUp, 2}}));
}

}  // namespace
}  // namespace tollwick
