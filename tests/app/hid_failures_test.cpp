// The agent when the HID event system fails it: a service list that cannot be
// copied, a service that vanishes between listing and writing, and device
// arrival that cannot be watched.
#include <gtest/gtest.h>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using platform::Value;
using testing::kSeconds;
using SystemFault = sim::HidDeviceStore::SystemFault;
using DeviceKind = sim::HidDeviceStore::DeviceKind;

class HidFailuresTest : public testing::AgentFixture {
 protected:
  bool curvesInstalled(const std::string& product) {
    for (auto& service : session->hid.services())
      if (service.product == product)
        if (auto* v = platform::find(service.properties, "UserPointerAccelCurvesKey"))
          return v->asArray() && !v->asArray()->empty();
    return false;
  }
};

TEST_F(HidFailuresTest, AServiceListThatCannotBeCopiedKeepsTheInstallationPending) {
  session->hid.setSystemFault(SystemFault::serviceList, true);
  launch();
  EXPECT_TRUE(agent->pointerPending());
  EXPECT_FALSE(curvesInstalled("USB Optical Mouse"));
  session->hid.setSystemFault(SystemFault::serviceList, false);
  agent->applySwitches(false);
  EXPECT_FALSE(agent->pointerPending());
  EXPECT_TRUE(curvesInstalled("USB Optical Mouse"));
}

TEST_F(HidFailuresTest, AServiceThatVanishesBeforeTheWriteIsRetriedWithoutIt) {
  auto brief = session->hid.connect(DeviceKind::mouse, {"Brief Mouse", 1, std::nullopt});
  ASSERT_TRUE(session->hid.vanishBeforeWrite(brief));
  launch();
  EXPECT_TRUE(agent->pointerPending());
  EXPECT_EQ(count("set ? UserPointerAccelCurvesKey (points per count at 1/4/16/64 counts a report, "
                  "at the slider's position: 0.28 0.39 0.68 1.18) accepted=false inPlace=false"),
            1);
  EXPECT_TRUE(curvesInstalled("USB Optical Mouse"));
  agent->applySwitches(false);
  EXPECT_FALSE(agent->pointerPending());
}

class ArrivalWatchFailureTest : public HidFailuresTest,
                                public ::testing::WithParamInterface<SystemFault> {};

TEST_P(ArrivalWatchFailureTest, TheAgentRunsWithoutArrivalsUntilTheNextForcedApply) {
  session->hid.setSystemFault(GetParam(), true);
  launch();
  EXPECT_TRUE(curvesInstalled("USB Optical Mouse"));
  session->hid.connect(DeviceKind::mouse, {"Late Mouse", 1, std::nullopt});
  session->advance(5 * kSeconds);
  EXPECT_FALSE(curvesInstalled("Late Mouse"));
  session->wake();
  session->drain();
  EXPECT_TRUE(curvesInstalled("Late Mouse"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ArrivalWatchFailureTest,
                         ::testing::Values(SystemFault::notificationPort, SystemFault::matching),
                         [](const ::testing::TestParamInfo<SystemFault>& tested) {
                           return tested.param == SystemFault::matching ? "Matching"
                                                                        : "NotificationPort";
                         });

}  // namespace
}  // namespace tollwick
