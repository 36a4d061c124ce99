// The agent when the HID event system fails it: a service list that cannot be
// copied, a service that vanishes between listing and writing, and device
// arrival that cannot be watched.
#include <gtest/gtest.h>

#include "tests/helpers/agent_fixture.h"
#include "tests/helpers/full_machine.h"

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

// At the machine file's limit Precision's curves are refused: the
// installation stays pending, the menu's apply step retries it, and from the
// second refusal on the menu and the tooltip name the mouse that kept its
// constant curves while the switches say Precision, until there is room again.
TEST_F(HidFailuresTest, CurvesRefusedAtTheMachineFilesLimitAreShownInTheMenu) {
  session->writeDefaultFromOutside("NoAcceleration", Value(true));
  launch();
  ASSERT_TRUE(curvesInstalled("USB Optical Mouse"));
  ASSERT_TRUE(testutil::fillMachineFile(session->hid, 64));
  session->writeDefaultFromOutside("NoAcceleration", Value(false));
  session->drain();
  EXPECT_TRUE(agent->pointerPending());
  auto& item = *session->statusBar.item();
  const std::string warning = "Pointer settings not applied to USB Optical Mouse";
  auto warned = [&] {
    item.performClick();
    bool shown = false;
    for (auto& e : item.menu()->items()) shown = shown || e->title == warning;
    item.closeMenu();
    return shown;
  };
  EXPECT_TRUE(warned()) << "the menu's apply step retried, refused a second time";
  EXPECT_EQ(item.toolTip(), "Tollwick\n" + warning);
  EXPECT_TRUE(warned());
  EXPECT_EQ(count("pointer settings not applied to USB Optical Mouse: 2 installations in a row "
                  "did not read back (refused, or taken and not kept)"),
            1);

  // The built-in trackpad holds what filled the file.
  for (auto& service : session->hid.services())
    if (service.kind == DeviceKind::trackpad) session->hid.disconnect(service.deviceId);
  EXPECT_FALSE(warned());
  EXPECT_FALSE(agent->pointerPending());
  EXPECT_EQ(item.toolTip(), "Tollwick");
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
