// The launch steps and the observer that reach the side buttons and the
// pointer probe: bracket keys at start and on a layout change, the probe and
// the wheel statistics when "MeasurePointer" is on.
#include <gtest/gtest.h>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using platform::Value;

class ButtonsAndProbeLaunchTest : public testing::AgentFixture {
 protected:
  void grantBoth() {
    session->setPermission(sim::Permission::accessibility, true);
    session->setPermission(sim::Permission::inputMonitoring, true);
  }
  // Counts the taps that are listen-only and carry exactly this mask, so a result of 1 or 0 tells
  // whether the probe's tap was installed, whatever other taps exist.
  int probeTaps() {
    int n = 0;
    for (const auto& tap : session->windowServer.taps())
      n += tap.listenOnly && tap.mask == 0x80000E0;
    return n;
  }
};

// Italian has no bracket keys, so the brackets stay unset and the "none" line is logged once.
// Dvorak then gives 27 and 24. Russian is not ASCII-capable and is passed over, so the Dvorak pair
// stays in the switches and its line is still counted once, with no second log.
TEST_F(ButtonsAndProbeLaunchTest, BracketKeysAtLaunchAndOnEveryLayoutChange) {
  session->selectLayout("Italian");
  launch();
  EXPECT_EQ(count("back/forward keys: none in this layout"), 1);
  EXPECT_EQ(agent->mouseTap().copySwitches().brackets, std::nullopt);
  session->selectLayout("Dvorak");
  session->drain();
  EXPECT_EQ(count("back/forward keys: 27 24"), 1);
  session->selectLayout("Russian");  // not ASCII-capable: Dvorak's keys stay
  session->drain();
  EXPECT_EQ(agent->mouseTap().copySwitches().brackets, (Brackets{27, 24}));
  EXPECT_EQ(count("back/forward keys: 27 24"), 1);
}

// The loop never advances the simulated clock, so the single wheel statistics line after 100
// events reports zero delivery times, average and maximum.
TEST_F(ButtonsAndProbeLaunchTest, MeasurePointerStartsTheProbeAndTheWheelStatistics) {
  grantBoth();
  session->writeDefaultFromOutside("MeasurePointer", Value(true));
  launch();
  EXPECT_EQ(count("pointer probe on"), 1);
  EXPECT_TRUE(agent->mouseTap().measuresLatency());
  EXPECT_EQ(probeTaps(), 1);
  session->bringToFront("com.apple.Safari");
  for (int i = 0; i < 100; ++i) session->windowServer.devices().scrollWheel(-1, 0);
  EXPECT_EQ(count("wheel: 100 events, delivery avg 0.000 ms max 0.000 ms"), 1);
}

// Scrolls as the probe test does, then checks that no logged line starts with "wheel:" or "pointer
// probe".
TEST_F(ButtonsAndProbeLaunchTest, WithoutMeasurePointerNothingIsMeasured) {
  grantBoth();
  session->writeDefaultFromOutside("MeasurePointer", Value(false));
  launch();
  EXPECT_FALSE(agent->mouseTap().measuresLatency());
  EXPECT_EQ(probeTaps(), 0);
  for (int i = 0; i < 100; ++i) session->windowServer.devices().scrollWheel(-1, 0);
  for (const auto& line : messages()) {
    EXPECT_FALSE(line.starts_with("wheel:")) << line;
    EXPECT_FALSE(line.starts_with("pointer probe")) << line;
  }
}

// Permissions are granted only after launch, so the probe is refused at start. Granting them,
// draining, a second on the clock and a forced apply add no probe tap, no second refusal and no
// "on" line.
TEST_F(ButtonsAndProbeLaunchTest, AProbeRefusedAtLaunchIsNotRetried) {
  session->writeDefaultFromOutside("MeasurePointer", Value(true));
  launch();
  EXPECT_EQ(count("pointer probe refused"), 1);
  grantBoth();
  session->drain();
  session->advance(testing::kSeconds);
  agent->applySwitches(true);
  EXPECT_EQ(probeTaps(), 0);
  EXPECT_EQ(count("pointer probe refused"), 1);
  EXPECT_EQ(count("pointer probe on"), 0);
}

}  // namespace
}  // namespace tollwick
