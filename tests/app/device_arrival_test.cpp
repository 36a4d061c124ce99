// Device arrival and termination signals, on the virtual clock.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using testing::kMillis;
using testing::kSeconds;
using DeviceKind = sim::HidDeviceStore::DeviceKind;

class DeviceArrivalTest : public testing::AgentFixture {
 protected:
  // Launches and clears the log, so each test sees only the writes that follow launch.
  void SetUp() override {
    launch();
    clearLog();
  }
  std::uint64_t connectMouse(const std::string& product) {
    return session->hid.connect(DeviceKind::mouse, {product, 1, std::nullopt});
  }
  // The rfind at position 0 is a prefix test: it counts lines that begin with "set <product>
  // UserPointerAccelCurvesKey".
  int curveWrites(const std::string& product) {
    int n = 0;
    for (auto& m : messages())
      n += m.rfind("set " + product + " UserPointerAccelCurvesKey", 0) == 0;
    return n;
  }
};

// Nothing is written 1499 ms after the arrival, one write appears by 1501 ms, and ten more seconds
// add none. The quiet period ends between those two marks, and it fires only once.
TEST_F(DeviceArrivalTest, OneArrivalGivesOneForcedApplyAfterTheQuietPeriod) {
  connectMouse("Travel Mouse");
  session->advance(1499 * kMillis);
  EXPECT_EQ(curveWrites("Travel Mouse"), 0);
  session->advance(2 * kMillis);
  EXPECT_EQ(curveWrites("Travel Mouse"), 1);
  session->advance(10 * kSeconds);
  EXPECT_EQ(curveWrites("Travel Mouse"), 1);
}

// Arrivals come at 0, 100 and 300 ms. At 1799 ms, 1499 after the last, the log is still empty, and
// by 1801 one apply has written each mouse. B is connected with 3 where the others pass 1, and it
// shows three writes.
TEST_F(DeviceArrivalTest, ABurstOfArrivalsGivesOneApplyAfterTheLast) {
  connectMouse("A");
  session->advance(100 * kMillis);
  session->hid.connect(DeviceKind::mouse, {"B", 3, std::nullopt});
  session->advance(200 * kMillis);
  connectMouse("C");
  session->advance(1499 * kMillis);
  EXPECT_TRUE(messages().empty());
  session->advance(2 * kMillis);
  EXPECT_EQ(curveWrites("A"), 1);
  EXPECT_EQ(curveWrites("B"), 3);
  EXPECT_EQ(curveWrites("C"), 1);
}

// Removing a device and waiting five seconds logs nothing, so removals schedule no apply.
TEST_F(DeviceArrivalTest, DevicesPresentAtLaunchAndRemovalsApplyNothing) {
  session->hid.disconnect(3);
  session->advance(5 * kSeconds);
  EXPECT_TRUE(messages().empty());
}

class TerminationSignalsTest : public testing::AgentFixture,
                               public ::testing::WithParamInterface<int> {};

// Each of SIGTERM, SIGINT and SIGHUP is expected to be ignored at the signal level, yet delivering
// it still ends the agent. It exits 0, logs that the system's pointer settings are back, and
// leaves the mouse's curves as an empty array.
TEST_P(TerminationSignalsTest, EndsTheAgentThroughItsTermination) {
  launch();
  auto curvesOf = [&](const std::string& product) {
    for (auto& service : session->hid.services())
      if (service.product == product)
        if (auto* v = platform::find(service.properties, "UserPointerAccelCurvesKey")) return *v;
    return platform::Value();
  };
  ASSERT_FALSE(curvesOf("USB Optical Mouse").asArray()->empty());
  EXPECT_TRUE(session->signals.ignored(GetParam()));
  session->deliverSignal(GetParam());
  session->drain();
  EXPECT_EQ(exitStatus, 0);
  EXPECT_EQ(count("quit: macOS' own pointer settings back=true"), 1);
  EXPECT_EQ(curvesOf("USB Optical Mouse"), platform::Value(platform::Array{}));
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, TerminationSignalsTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
}  // namespace tollwick
