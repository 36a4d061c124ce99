/*
 * Drives the pointer measurement through the launched agent. Writing the Measure default from
 * outside starts it. The tests then advance the virtual clock and read the floating panel's two
 * labels: a phase title and a countdown line with the sample count. The cases cover refusal
 * without Input Monitoring, a repeated request, a full run fed by a simulated hand, rounding of
 * the countdown, sleep, a failed save, removal of the key, and a count read while another thread
 * reports motion.
 */
#include "measurement/pointer_measurement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "sim/mouse/simulated_hand.h"
#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using testing::kMillis;
using testing::kSeconds;

// Titles indexed by measurement().phase(), 0 to 3; phase 0 is the lead-in, during which the sample
// count stays at 0.
const char* const kPhaseTexts[] = {"Get ready", "SLOW: move the mouse slowly, in wide circles",
                                   "NORMAL: move the mouse as you usually do",
                                   "FAST: quick flicks, left and right"};

class PointerMeasurementPhases : public testing::AgentFixture {
 protected:
  void SetUp() override {
    session->setPermission(sim::Permission::accessibility, true);
    launch();
  }
  // drain lets the agent handle the outside write before the test looks at panels or state.
  void requestMeasurement(platform::Value value) {
    session->writeDefaultFromOutside("Measure", value);
    session->drain();
  }
  std::vector<sim::PanelInfo> panels() { return session->panels.visiblePanels(); }
  // Label 0 holds the phase title and label 1 the countdown; both helpers assume exactly one
  // visible panel.
  std::string title() { return panels().at(0).labels.at(0).text; }
  std::string countdown() { return panels().at(0).labels.at(1).text; }
};

TEST_F(PointerMeasurementPhases, RefusedWithoutInputMonitoringThenStartsOnceGranted) {
  // Without Input Monitoring the request is only logged: no panel opens and nothing runs.
  requestMeasurement(true);
  EXPECT_EQ(count("measurement refused (Input Monitoring missing)"), 1);
  EXPECT_TRUE(panels().empty());
  EXPECT_FALSE(agent->measurement().isRunning());

  session->setPermission(sim::Permission::inputMonitoring, true);
  // A number starts a measurement just as true does; the mode shown comes from the current
  // switches, not from the value.
  requestMeasurement(2);
  ASSERT_EQ(panels().size(), 1u);
  const sim::PanelInfo panel = panels()[0];
  EXPECT_EQ(panel.title, "Tollwick: measuring the pointer (Precision on)");
  EXPECT_EQ(panel.styleMask, platform::kWindowStyleMaskTitled);
  EXPECT_EQ(panel.level, platform::kFloatingWindowLevel);
  EXPECT_EQ(panel.contentRect.width, 640);
  EXPECT_EQ(panel.contentRect.height, 150);
  EXPECT_TRUE(panel.centered);
  // The panel is not key, so it does not take keyboard focus while the user moves the mouse.
  EXPECT_FALSE(panel.key);
  ASSERT_EQ(panel.labels.size(), 2u);
  EXPECT_EQ(panel.labels[0].text, "Get ready");
  EXPECT_EQ(panel.labels[0].font, platform::Font::boldSystemFont(20));
  EXPECT_EQ(panel.labels[0].frame.y, 80);
  EXPECT_EQ(panel.labels[1].font, platform::Font::systemFont(15));
  EXPECT_EQ(panel.labels[1].frame.height, 30);
}

TEST_F(PointerMeasurementPhases, ASecondStartChangesNothing) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  // Five seconds in, phase 1 is under way; the NoAcceleration change and the repeated request
  // leave the running measurement and its mode as they were.
  session->advance(5 * kSeconds);
  session->writeDefaultFromOutside("NoAcceleration", platform::Value(true));
  requestMeasurement(3);
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_EQ(panels()[0].title, "Tollwick: measuring the pointer (Precision on)");
  EXPECT_EQ(agent->measurement().mode(), "Precision on");
  EXPECT_EQ(agent->measurement().phase(), 1);
  EXPECT_EQ(title(), "SLOW: move the mouse slowly, in wide circles");
}

// A guided hand, tick by tick: the countdown at each phase's first tick, the
// count 0 through "Get ready" and never falling, the outcome, the panel gone
// 4 s after the end.
TEST_F(PointerMeasurementPhases, CountsDownEachPhaseAndSavesAtTheEnd) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  const std::uint64_t start = session->now();
  const std::uint64_t mouse = session->hid.firstMouse();
  // Report times are relative to the measurement's start, so each one is replayed at start + at.
  sim::HandPath hand(sim::guidedHand(), 11, 1000, 1000);
  auto reports = hand.all();
  std::size_t next = 0;
  std::int64_t seenPhase = 0;
  bool firstTickDue = true;
  long lastCount = 0;
  const std::regex line("([0-9]+) s left     samples so far: ([0-9]+)");
  // 100 ms ticks up to 40.5 s, past the end of the four phases: 4 s of "Get ready" plus 12 s for
  // each of three, 40 s in all.
  for (std::uint64_t t = 100 * kMillis; t <= 40500 * kMillis; t += 100 * kMillis) {
    // Every report due before this tick is delivered at its own time, so the clock only ever moves
    // forward.
    for (; next < reports.size() && reports[next].at < t; ++next) {
      session->advance(start + reports[next].at - session->now());
      session->mouseMotion.report(mouse, reports[next].dx, reports[next].dy);
    }
    session->advance(start + t - session->now());
    // Once the measurement ends the countdown line shows the saved path, so the loop stops before
    // matching it.
    if (!agent->measurement().isRunning()) break;
    std::smatch m;
    const std::string text = countdown();
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    const long shown = std::stol(m[2]);
    EXPECT_GE(shown, lastCount);
    lastCount = shown;
    if (agent->measurement().phase() == 0) {
      EXPECT_EQ(shown, 0);
    }
    // The tick that begins a phase leaves the countdown as it was; the
    // phase's own first tick shows its full length.
    if (firstTickDue) {
      EXPECT_EQ(m[1].str(), seenPhase == 0 ? "4" : "12") << "phase " << seenPhase;
    }
    // A phase change seen at this tick means the next tick is that phase's first, which must show
    // the full 12 s.
    firstTickDue = agent->measurement().phase() != seenPhase;
    if (firstTickDue) {
      seenPhase = agent->measurement().phase();
      EXPECT_EQ(title(), kPhaseTexts[std::size_t(seenPhase)]);
    }
  }
  EXPECT_EQ(seenPhase, 3);
  EXPECT_GT(lastCount, 100);
  EXPECT_FALSE(agent->measurement().isRunning());
  EXPECT_EQ(title(), "Done. Saved.");
  EXPECT_EQ(countdown(), "~/Downloads/mouse-curve-mac/mac-precision-on-1000hz.json");
  // The result stays up 4 s: still shown at 3.9 s after the end, gone by 4.1 s.
  session->advance(3900 * kMillis);
  EXPECT_EQ(panels().size(), 1u);
  session->advance(200 * kMillis);
  EXPECT_TRUE(panels().empty());
}

// Seconds left are rounded up: 3.3 s shows 4, the last 0.1 s shows 1, never 0.
TEST_F(PointerMeasurementPhases, TheCountdownRoundsUpAndKeepsItsFrame) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  // 0.7 s in, 3.3 s of "Get ready" remain, rounded up to 4.
  session->advance(700 * kMillis);
  EXPECT_EQ(countdown(), "4 s left     samples so far: 0");
  // 3.9 s in, 0.1 s remains and still shows 1 rather than 0.
  session->advance(3200 * kMillis);  // 0.1 s left
  EXPECT_EQ(countdown(), "1 s left     samples so far: 0");
  EXPECT_EQ(title(), "Get ready");
  session->advance(100 * kMillis);
  EXPECT_EQ(title(), kPhaseTexts[1]);
  session->advance(100 * kMillis);
  // 4.1 s in: 0.1 s into the 12 s phase, 11.9 s left, shown as 12.
  EXPECT_EQ(countdown(), "12 s left     samples so far: 0");
  // 4.9 s in: 11.1 s left, which still rounds up to 12.
  session->advance(800 * kMillis);  // 11.1 s left
  EXPECT_EQ(countdown(), "12 s left     samples so far: 0");
}

// A Mac that sleeps through "Get ready" wakes into the next phase.
TEST_F(PointerMeasurementPhases, SleepCountsTowardThePhase) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  session->advance(100 * kMillis);
  // The sleep spans the rest of "Get ready", and that time counts toward the phase once the Mac
  // wakes.
  session->sleep(10 * kSeconds);
  session->wake();
  session->advance(200 * kMillis);
  EXPECT_EQ(agent->measurement().phase(), 1);
  EXPECT_EQ(title(), kPhaseTexts[1]);
}

TEST_F(PointerMeasurementPhases, AFailedSaveIsShownAsOne) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  std::filesystem::create_directories(home.file("Downloads"));
  // A file at the folder's path makes the save at the end fail.
  std::ofstream(home.file("Downloads/mouse-curve-mac")) << "a file where the folder goes";
  requestMeasurement(true);
  // 40.5 s runs every phase; with no motion reported the log line records 0 samples.
  session->advance(40500 * kMillis);
  ASSERT_FALSE(agent->measurement().isRunning());
  EXPECT_EQ(title(), "Done, but the files could not be saved.");
  EXPECT_EQ(countdown(), "");
  EXPECT_EQ(count("measurement Precision on: 0 samples, saved=false"), 1);
}

TEST_F(PointerMeasurementPhases, DeletingMeasureStartsNothing) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  // nullopt removes the key; a removal, like a null value, starts nothing.
  session->writeDefaultFromOutside("Measure", std::nullopt);
  session->drain();
  requestMeasurement(platform::Value());  // null: removed as well
  EXPECT_FALSE(agent->measurement().isRunning());
  EXPECT_TRUE(panels().empty());
  requestMeasurement(false);  // even false starts one
  EXPECT_TRUE(agent->measurement().isRunning());
}

// The countdown reads the window count while the tap thread appends; the
// sanitizer build reports an unlocked read.
TEST_F(PointerMeasurementPhases, TheCountIsReadWhileTheTapThreadAppends) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  session->advance(4100 * kMillis);
  ASSERT_EQ(agent->measurement().phase(), 1);
  const std::uint64_t mouse = session->hid.firstMouse();
  const std::uint64_t base = session->now();
  std::atomic<bool> done{false};
  // 300 reports 10 ms apart, 3 s of virtual time in phase 1, while this thread keeps ticking, so
  // the count is read while windows are appended.
  std::thread hand([&] {
    for (int i = 1; i <= 300; ++i) {
      session->clock.setVirtualNow(base + std::uint64_t(i) * 10 * kMillis);
      session->mouseMotion.report(mouse, 3, 4);
    }
    done = true;
  });
  while (!done) agent->measurement().tick();
  hand.join();
  // One last tick after the join brings the shown count up to date with every report.
  agent->measurement().tick();
  std::smatch m;
  const std::string text = countdown();
  ASSERT_TRUE(std::regex_match(text, m, std::regex("[0-9]+ s left     samples so far: ([0-9]+)")));
  EXPECT_GT(std::stol(m[1]), 50);
}

}  // namespace
}  // namespace tollwick
