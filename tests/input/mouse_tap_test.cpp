/*
 * Tests MouseTap's rewriting of wheel events and how it manages the tap that carries them.
 * rewriteWheel is checked as a pure function on the scroll fields of one event. Through a
 * TapSession, the remaining tests drive update with different switches and permissions and check
 * the installed tap's mask, its id, the application's received events and the log. The tap is
 * replaced on every change of switches, removed when nothing needs it, and logged only when its
 * state changes. A lost tap stays lost until the next update, while events flow through unchanged.
 * The last test changes switches from the main thread while a second thread scrolls.
 */
#include "input/mouse_tap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "sim/events/session_event.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
namespace fld = platform::field;
// Log lines written when a tap starts and when it is refused.
const std::string kOn = "event tap on";
const std::string kRefused = "event tap refused (no Accessibility access)";

// The three deltas of one scroll axis: lines, fixed point and points.
struct Axis {
  std::int64_t lines;
  double fixed;
  std::int64_t points;
};

struct WheelCase {
  const char* name;
  bool natural;
  std::int64_t continuous, phase, momentum;
  Axis in1, in2, out1, out2;
};

// The button number is set to 77 so the test can check that rewriteWheel leaves fields other than
// the wheel's alone.
sim::SessionEvent wheelEvent(const WheelCase& c) {
  sim::SessionEvent e(et::scrollWheel, 0);
  e.setIntegerField(fld::scrollWheelEventIsContinuous, c.continuous);
  e.setIntegerField(fld::scrollWheelEventScrollPhase, c.phase);
  e.setIntegerField(fld::scrollWheelEventMomentumPhase, c.momentum);
  e.setIntegerField(fld::scrollWheelEventDeltaAxis1, c.in1.lines);
  e.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, c.in1.fixed);
  e.setIntegerField(fld::scrollWheelEventPointDeltaAxis1, c.in1.points);
  e.setIntegerField(fld::scrollWheelEventDeltaAxis2, c.in2.lines);
  e.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis2, c.in2.fixed);
  e.setIntegerField(fld::scrollWheelEventPointDeltaAxis2, c.in2.points);
  e.setIntegerField(fld::mouseEventButtonNumber, 77);  // not a wheel field
  return e;
}

// NaN never compares equal, so a NaN expectation is checked with isnan.
void expectAxis(const platform::Event& e, std::uint32_t lineField, std::uint32_t fixedField,
                std::uint32_t pointField, Axis want) {
  EXPECT_EQ(e.integerField(lineField), want.lines);
  if (std::isnan(want.fixed))
    EXPECT_TRUE(std::isnan(e.doubleField(fixedField)));
  else
    EXPECT_EQ(e.doubleField(fixedField), want.fixed);
  EXPECT_EQ(e.integerField(pointField), want.points);
}

// As the table shows, a discrete notch on an axis becomes 3 lines, 3.0 fixed point and 30 points,
// negated when natural scrolling is on. A fast spin of -7 still gives -3. Continuous, scroll-phase
// and momentum events pass unchanged. An axis whose line and fixed-point deltas are both zero
// keeps all its values, points included.
TEST(RewriteWheelTest, FieldsInAndFieldsOut) {
  const double nan = std::nan("");
  const Axis zero{0, 0, 0};
  const WheelCase cases[] = {
      {"notch, natural off", false, 0, 0, 0, {1, 1.0, 10}, zero, {3, 3.0, 30}, zero},
      {"notch, natural on", true, 0, 0, 0, {1, 1.0, 10}, zero, {-3, -3.0, -30}, zero},
      {"notch toward user, natural on", true, 0, 0, 0, {-1, -1.0, -10}, zero, {3, 3.0, 30}, zero},
      {"continuous", false, 1, 0, 0, {2, 0.4, 4}, zero, {2, 0.4, 4}, zero},
      {"scroll phase", false, 0, 2, 0, {1, 1.0, 10}, zero, {1, 1.0, 10}, zero},
      {"momentum", false, 0, 0, 1, {1, 1.0, 10}, zero, {1, 1.0, 10}, zero},
      {"fast spin", false, 0, 0, 0, {-7, -7.0, -490}, zero, {-3, -3.0, -30}, zero},
      {"fraction without lines", false, 0, 0, 0, {0, 0.1, 1}, zero, {3, 3.0, 30}, zero},
      {"NaN fixed-point", false, 0, 0, 0, {1, nan, 10}, zero, {-3, -3.0, -30}, zero},
      {"line delta only", false, 0, 0, 0, {-1, 0.0, -10}, zero, {-3, -3.0, -30}, zero},
      {"line delta only, natural on", true, 0, 0, 0, {2, 0.0, 0}, zero, {-3, -3.0, -30}, zero},
      {"horizontal only", false, 0, 0, 0, {0, 0, 7}, {1, 1.0, 10}, {0, 0, 7}, {3, 3.0, 30}},
      {"both axes, natural on",
       true,
       0,
       0,
       0,
       {2, 2.0, 40},
       {-1, -1, -10},
       {-3, -3, -30},
       {3, 3, 30}},
      {"both axes zero", false, 0, 0, 0, {0, 0, 5}, {0, 0, -5}, {0, 0, 5}, {0, 0, -5}},
  };
  // Besides the two axes, the continuity and phase flags and the unrelated button field must come
  // out unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = wheelEvent(c);
    MouseTap::rewriteWheel(e, c.natural);
    expectAxis(e, fld::scrollWheelEventDeltaAxis1, fld::scrollWheelEventFixedPtDeltaAxis1,
               fld::scrollWheelEventPointDeltaAxis1, c.out1);
    expectAxis(e, fld::scrollWheelEventDeltaAxis2, fld::scrollWheelEventFixedPtDeltaAxis2,
               fld::scrollWheelEventPointDeltaAxis2, c.out2);
    EXPECT_EQ(e.integerField(fld::scrollWheelEventIsContinuous), c.continuous);
    EXPECT_EQ(e.integerField(fld::scrollWheelEventScrollPhase), c.phase);
    EXPECT_EQ(e.integerField(fld::scrollWheelEventMomentumPhase), c.momentum);
    EXPECT_EQ(e.integerField(fld::mouseEventButtonNumber), 77);
  }
}

// mouseTap is declared after s, so it is destroyed first; TearDown stops its tap before either
// member goes.
struct MouseTapTest : ::testing::Test {
  void TearDown() override { mouseTap.stop(); }
  void set(bool scroll, bool buttons) {
    testing::setScroll(mouseTap, scroll);
    testing::setButtons(mouseTap, buttons);
  }
  std::vector<std::string> logged() { return s.log.messages(); }
  // Lines the application got for one notch away from the user.
  std::int64_t notchAway() {
    s.server.received().clear();
    s.server.devices().scrollWheel(1, 0);
    auto got = s.received();
    return got.size() == 1 ? got[0].deltaAxis1 : -100;
  }

  testing::TapSession s;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

// Each change of switches installs a new tap, checked by its id differing from the last one; both
// switches off remove it. Across all steps the log holds a single start line. With autoscroll on,
// the mask without the wheel equals the plain buttons mask.
TEST_F(MouseTapTest, MaskFollowsTheSwitchesAndTheTapStateIsLoggedOnce) {
  struct Step {
    bool scroll, buttons;
    platform::EventMask mask;
    bool autoscroll = false;
  } steps[] = {{true, true, 0x6400000},
               {true, false, 0x400000},
               {false, true, 0x6000000},
               {false, false, 0},
               {true, true, 0x6400000},
               // Autoscroll adds the buttons, the middle button's drags and
               // the keys (Escape, down and up), and goes with the wheel.
               {true, false, 0xE400C1E, true},
               {false, true, 0x6000000, true}};
  std::optional<int> previous;  // the window server's id of the tap
  for (const auto& step : steps) {
    SCOPED_TRACE(step.mask);
    set(step.scroll, step.buttons);
    testing::setAutoscroll(mouseTap, step.autoscroll);
    mouseTap.update();
    EXPECT_EQ(mouseTap.currentTapMask(), step.mask);
    // The tap runs exactly when some event is masked in.
    EXPECT_EQ(mouseTap.tapRunning(), step.mask != 0);
    auto taps = s.server.taps();
    ASSERT_EQ(taps.size(), step.mask ? 1u : 0u);
    if (step.mask) {
      EXPECT_EQ(taps[0].mask, step.mask);
      EXPECT_FALSE(taps[0].listenOnly);
      EXPECT_EQ(taps[0].threadName, "Tollwick wheel and buttons");
      EXPECT_NE(taps[0].id, previous);
      previous = taps[0].id;
    }
  }
  EXPECT_EQ(logged(), std::vector<std::string>{kOn});
}

// A second update with unchanged switches keeps the same tap id. A second MouseTap with both
// switches off installs nothing and logs nothing, so only the first tap and its line remain.
TEST_F(MouseTapTest, UnchangedSwitchesKeepTheTapAndBothOffMeansNoTapAndNoLog) {
  mouseTap.update();
  const int first = s.server.taps().at(0).id;
  mouseTap.update();
  EXPECT_EQ(s.server.taps().at(0).id, first);
  EXPECT_EQ(s.server.taps().size(), 1u);
  EXPECT_EQ(logged(), std::vector<std::string>{kOn});

  MouseTap idle(s.server, s.threads, s.textInput, s.timeBase, s.logger);
  testing::setScroll(idle, false);
  testing::setButtons(idle, false);
  idle.update();
  EXPECT_FALSE(idle.currentTap());
  EXPECT_EQ(s.server.taps().size(), 1u);
  EXPECT_EQ(logged().size(), 1u);
}

// Two refused updates log the refusal once and start no thread; after the grant, two updates log
// the start once.
TEST_F(MouseTapTest, RefusalIsLoggedOnceUntilTheTapStarts) {
  s.permissions.set(sim::Permission::accessibility, false);
  mouseTap.update();
  mouseTap.update();
  EXPECT_FALSE(mouseTap.currentTap());
  EXPECT_EQ(mouseTap.currentTapMask(), 0u);
  EXPECT_EQ(s.threads.liveThreads(), 0);
  s.permissions.set(sim::Permission::accessibility, true);
  mouseTap.update();
  mouseTap.update();
  EXPECT_EQ(logged(), (std::vector<std::string>{kRefused, kOn}));
}

// The natural setting is given to both the devices and the tap, and either way one notch away
// yields +3 lines; a notch the other way yields -3 in all three fields.
TEST_F(MouseTapTest, EveryNotchScrollsThreeLinesTheWindowsWayAndTrackpadsPass) {
  mouseTap.update();
  for (bool natural : {false, true}) {
    s.server.devices().setNaturalScrolling([natural] { return natural; });
    testing::setNaturalScrolling(mouseTap, natural);
    EXPECT_EQ(notchAway(), 3) << natural;
    s.server.received().clear();
    s.server.devices().scrollWheel(-1, 0, 5);
    ASSERT_EQ(s.received().size(), 1u);
    EXPECT_EQ(s.received()[0].deltaAxis1, -3);
    EXPECT_EQ(s.received()[0].pointDeltaAxis1, -30);
    EXPECT_EQ(s.received()[0].fixedPtDeltaAxis1, -3.0);
  }
  s.server.received().clear();
  // The loop ends with natural scrolling on, so 100 points of trackpad motion arrive as -100 in
  // total.
  s.server.devices().scrollTrackpad(100, 0);
  std::int64_t points = 0;
  for (const auto& e : s.received()) points += e.pointDeltaAxis1;
  EXPECT_EQ(points, -100);  // natural scrolling still on, untouched by the tap
}

// Autoscroll is switched off so that the mask depends only on the wheel and button switches.
TEST_F(MouseTapTest, WheelSwitchOffLeavesWheelEventsAlone) {
  testing::setAutoscroll(mouseTap, false);
  mouseTap.update();
  set(false, true);
  // Before update replaces the tap, a wheel event still reaches the handler,
  // which now passes it unchanged (rewritten it would be 3 lines).
  ASSERT_EQ(mouseTap.currentTapMask(), 0x6400000u);
  s.server.devices().setNaturalScrolling([] { return false; });
  EXPECT_EQ(notchAway(), 1);
  mouseTap.update();
  EXPECT_EQ(mouseTap.currentTapMask(), 0x6000000u);
  EXPECT_EQ(notchAway(), 1);
  s.server.received().clear();
  // A press reaches the application as its down and its up, two events.
  s.server.devices().pressButton(3);
  EXPECT_EQ(s.received().size(), 2u);  // the raw buttons pass
}

// Three losses in turn: an on-demand disable re-enables the tap and keeps its id; sleep leaves the
// wheel raw (1 line) until update installs a tap with a new id; revoked Accessibility lets wheel
// and buttons through raw, update removes the tap, and a grant restores it. The log shows one line
// per change of state.
TEST_F(MouseTapTest, LostTapIsReplacedByTheNextUpdate) {
  s.server.devices().setNaturalScrolling([] { return false; });
  testing::setNaturalScrolling(mouseTap, false);
  mouseTap.update();
  const int first = s.server.taps().at(0).id;

  // A tap the system disabled on demand re-enables itself and is kept.
  ASSERT_TRUE(s.server.disableTap(s.server.taps().at(0).id, sim::TapDisableReason::userInput));
  EXPECT_EQ(notchAway(), 3);
  mouseTap.update();
  EXPECT_EQ(s.server.taps().at(0).id, first);

  // Sleep disables it silently: the wheel goes raw until the next update.
  s.server.sleep();
  s.server.wake();
  EXPECT_FALSE(mouseTap.tapRunning());
  EXPECT_EQ(notchAway(), 1);
  mouseTap.update();
  EXPECT_NE(s.server.taps().at(0).id, first);
  EXPECT_EQ(notchAway(), 3);
  EXPECT_EQ(s.server.taps().size(), 1u);

  // Revoked Accessibility: input keeps flowing untouched, nothing frozen.
  s.permissions.set(sim::Permission::accessibility, false);
  EXPECT_FALSE(mouseTap.tapRunning());
  EXPECT_EQ(notchAway(), 1);
  s.server.received().clear();
  s.server.devices().pressButton(4);
  EXPECT_EQ(s.received().size(), 2u);
  mouseTap.update();
  EXPECT_FALSE(mouseTap.currentTap());
  s.permissions.set(sim::Permission::accessibility, true);
  mouseTap.update();
  EXPECT_TRUE(mouseTap.tapRunning());
  EXPECT_EQ(notchAway(), 3);
  EXPECT_EQ(logged(), (std::vector<std::string>{kOn, kRefused, kOn}));
  // Threads of replaced taps end asynchronously, so the count is awaited rather than read once.
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 1; }));
}

// While one thread posts 2000 notches, the main thread flips the natural switch, the frontmost
// application and the brackets 5000 times.
TEST_F(MouseTapTest, SwitchesChangeWhileTheTapThreadRewrites) {
  s.server.devices().setNaturalScrolling([] { return false; });
  mouseTap.update();
  constexpr int kNotches = 2000;
  std::thread wheel([&] {
    for (int i = 0; i < kNotches; ++i) s.server.devices().scrollWheel(1, 0);
  });
  for (int i = 0; i < 5000; ++i) {
    testing::setNaturalScrolling(mouseTap, i % 2 == 0);
    testing::setFrontmostApp(
        mouseTap,
        i % 3 ? std::optional<std::string>("com.apple.SafariTechnologyPreview") : std::nullopt);
    testing::setBrackets(mouseTap, Brackets{std::uint16_t(i % 128), 30});
  }
  wheel.join();
  // Every notch must reach the application the session delivers to, none lost or doubled.
  ASSERT_EQ(s.server.received().count("com.apple.Safari"), std::uint64_t(kNotches));
  auto got = s.received();  // the most recent ones
  ASSERT_EQ(got.size(), sim::ReceivedEventLog::kKept);
  // The sign varies with the natural switch, but each kept event carries 3 lines, so every notch
  // was rewritten whatever the switches were at that moment.
  for (const auto& e : got) ASSERT_EQ(std::abs(e.deltaAxis1), 3);
}

}  // namespace
}  // namespace tollwick
