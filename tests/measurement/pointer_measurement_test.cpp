#include "measurement/pointer_measurement.h"

#include <gtest/gtest.h>

#include <regex>

#include "sim/simulated_hand.h"
#include "support/agent_fixture.h"

namespace tollwick {
namespace {

using testing::kMillis;
using testing::kSeconds;

class PointerMeasurementPhases : public testing::AgentFixture {
 protected:
  void SetUp() override {
    session->setPermission(sim::Permission::accessibility, true);
    launch();
  }
  void requestMeasurement(platform::Value value) {
    session->writeDefaultFromOutside("Measure", value);
    session->drain();
  }
  std::vector<sim::PanelInfo> panels() { return session->panels.visiblePanels(); }
  std::string title() { return panels().at(0).labels.at(0).text; }
  std::string countdown() { return panels().at(0).labels.at(1).text; }
};

TEST_F(PointerMeasurementPhases, RefusedWithoutInputMonitoringThenStartsOnceGranted) {
  requestMeasurement(true);
  EXPECT_EQ(count("measurement refused (Input Monitoring missing)"), 1);
  EXPECT_TRUE(panels().empty());
  EXPECT_FALSE(agent->measurement.isRunning());

  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(2);
  ASSERT_EQ(panels().size(), 1u);
  const sim::PanelInfo panel = panels()[0];
  EXPECT_EQ(panel.title, "Tollwick: measuring the pointer (Precision on)");
  EXPECT_EQ(panel.styleMask, platform::kWindowStyleMaskTitled);
  EXPECT_EQ(panel.level, platform::kFloatingWindowLevel);
  EXPECT_EQ(panel.contentRect.width, 640);
  EXPECT_EQ(panel.contentRect.height, 150);
  EXPECT_TRUE(panel.centered);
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
  session->advance(5 * kSeconds);
  session->writeDefaultFromOutside("NoAcceleration", platform::Value(true));
  requestMeasurement(3);
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_EQ(panels()[0].title, "Tollwick: measuring the pointer (Precision on)");
  EXPECT_EQ(agent->measurement.mode, "Precision on");
  EXPECT_EQ(agent->measurement.phase, 1);
  EXPECT_EQ(title(), measurementPhases[1].text);
}

// A guided hand, tick by tick: the countdown at each phase's first tick, the
// count 0 through "Get ready" and never falling, the outcome, the panel gone
// 4 s after the end.
TEST_F(PointerMeasurementPhases, CountsDownEachPhaseAndSavesAtTheEnd) {
  session->setPermission(sim::Permission::inputMonitoring, true);
  requestMeasurement(true);
  const std::uint64_t start = session->now();
  const std::uint64_t mouse = session->hid.firstMouse();
  sim::HandPath hand(sim::guidedHand(), 11, 1000, 1000);
  auto reports = hand.all();
  std::size_t next = 0;
  std::int64_t seenPhase = 0;
  bool firstTickDue = true;
  long lastCount = 0;
  const std::regex line("([0-9]+) s left     samples so far: ([0-9]+)");
  for (std::uint64_t t = 100 * kMillis; t <= 40500 * kMillis; t += 100 * kMillis) {
    for (; next < reports.size() && reports[next].at < t; ++next) {
      session->advance(start + reports[next].at - session->now());
      session->mouseMotion.report(mouse, reports[next].dx, reports[next].dy);
    }
    session->advance(start + t - session->now());
    if (!agent->measurement.isRunning()) break;
    std::smatch m;
    const std::string text = countdown();
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    const long shown = std::stol(m[2]);
    EXPECT_GE(shown, lastCount);
    lastCount = shown;
    if (agent->measurement.phase == 0) {
      EXPECT_EQ(shown, 0);
    }
    // The tick that begins a phase leaves the countdown as it was; the
    // phase's own first tick shows its full length.
    if (firstTickDue) {
      EXPECT_EQ(m[1].str(), seenPhase == 0 ? "4" : "12") << "phase " << seenPhase;
    }
    firstTickDue = agent->measurement.phase != seenPhase;
    if (firstTickDue) {
      seenPhase = agent->measurement.phase;
      EXPECT_EQ(title(), measurementPhases[std::size_t(seenPhase)].text);
    }
  }
  EXPECT_EQ(seenPhase, 3);
  EXPECT_GT(lastCount, 100);
  EXPECT_FALSE(agent->measurement.isRunning());
  EXPECT_EQ(title(), "Done. Saved.");
  EXPECT_EQ(countdown(), "~/Downloads/mouse-curve-mac/mac-precision-on-1000hz.json");
  session->advance(3900 * kMillis);
  EXPECT_EQ(panels().size(), 1u);
  session->advance(200 * kMillis);
  EXPECT_TRUE(panels().empty());
}

}  // namespace
}  // namespace tollwick
